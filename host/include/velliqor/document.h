#pragma once
// A document: its topics, the whiteboard topic among them, and its undo history.
#include <QList>
#include <QObject>
#include <boost/shared_ptr.hpp>
#include <memory>

class CTopic;
class QUndoStack;

class CDocument : public QObject {
  Q_OBJECT
public:
  // withWhiteboard: start with one whiteboard topic of one page.
  explicit CDocument(bool withWhiteboard = true);
  ~CDocument() override;

  int getTopicCount() const { return topics_.size(); }
  CTopic* getTopicAt(int index) const;
  // -1 when the topic is not in this document.
  int getTopicIndex(const CTopic* topic) const;
  // Appends the topic and shares its ownership; answers its index (-1 for an empty pointer).
  int addTopic(const boost::shared_ptr<CTopic>& topic);
  boost::shared_ptr<CTopic> removeTopic(int index);
  CTopic* getWhiteboardTopic() const { return whiteboard_; }
  // The page or component with this id anywhere in the document (null when gone).
  class CPaper* findPaper(qint64 paperId) const;
  class CComponent* findComponent(qint64 componentId) const;
  // Test switch: forget the whiteboard topic (the topic itself stays).
  void setWhiteboardTopic(CTopic* topic) { whiteboard_ = topic; }

  QUndoStack* undoStack() const { return undoStack_.get(); }

signals:
  void topicsChanged();

private:
  QList<boost::shared_ptr<CTopic>> topics_;
  CTopic* whiteboard_ = nullptr;
  std::unique_ptr<QUndoStack> undoStack_;
};
