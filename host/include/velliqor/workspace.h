#pragma once
// The workspace: the current document, topic and page.
#include <QObject>
#include <memory>

class CDocument;
class CPaper;
class CTopic;

class CWorkspace : public QObject {
  Q_OBJECT
public:
  explicit CWorkspace(bool withWhiteboard = true);
  ~CWorkspace() override;

  CDocument* getCurrentDocument() const { return document_.get(); }
  CTopic* getCurrentTopic() const { return topic_; }
  CPaper* getCurrentPaper() const { return paper_; }

  // Shows the page paperId (-1: the first) of topic: the current topic, when another, gets
  // leaveTopic and the new one selectTopic. An exception from selectTopic leaves no topic current
  // and passes on to the caller.
  void setCurrentTopicAndPage(CTopic* topic, qint64 paperId, int reserved, bool notify);
  // The user asked for the current topic again (its page may have lost what it shows, as a camera
  // page whose player has gone): leaveTopic, then selectTopic. Failing, it behaves as
  // setCurrentTopicAndPage. False when nothing is current.
  bool reselectCurrentTopic();
  // The page step pages after (negative: before) the one shown, in the topic shown; null when the
  // topic has no such page.
  CPaper* pageAfter(int step) const;
  // Shows that page; false when there is none.
  bool turnPage(int step);
  // Removes the topic at index from the current document and destroys it; the current topic is left
  // first, and then nothing is current.
  void deleteTopic(int index);
  // The host's "Close page": deletes the current topic and shows the whiteboard (else the first
  // topic left). The document's whiteboard itself is not closed: false, as when nothing is current.
  // An exception from showing the next topic passes on, as in setCurrentTopicAndPage.
  bool closeCurrentTopic();
  // Leaves the current topic and destroys the document (host shutdown).
  void closeDocument();

signals:
  void currentPageChanged(CTopic* topic, CPaper* paper);

private:
  void show(CTopic* topic, CPaper* paper);
  void select(CTopic* topic, CTopic* previous);

  std::unique_ptr<CDocument> document_;
  CTopic* topic_ = nullptr;
  CPaper* paper_ = nullptr;
};
