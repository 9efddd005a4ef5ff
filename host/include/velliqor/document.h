#pragma once
// A document: its topics, the whiteboard topic among them, and the undo history of each page.
#include <QList>
#include <QObject>
#include <boost/shared_ptr.hpp>
#include <map>
#include <memory>

class CTopic;
class QUndoGroup;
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

  // Each page keeps its own history, so that undo never changes a page the user does not see.
  // The history of a page of this document, made on first use; null for a page it does not hold.
  QUndoStack* undoStackOf(qint64 paperId);
  // The history of the page shown (null while none is); the group's undo follows it.
  QUndoStack* undoStack() const;
  QUndoGroup* undoGroup() const { return undoGroup_.get(); }
  // The workspace tells which page is shown (-1: none).
  void setShownPage(qint64 paperId);

signals:
  void topicsChanged();

private:
  QList<boost::shared_ptr<CTopic>> topics_;
  CTopic* whiteboard_ = nullptr;
  void dropUndoStacksOf(const CTopic& topic);

  std::unique_ptr<QUndoGroup> undoGroup_;
  // Declared after the group: a stack leaves the group as it goes.
  std::map<qint64, std::unique_ptr<QUndoStack>> undoStacks_;
};
