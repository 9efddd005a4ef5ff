/*
 * Owns the open topics and one undo stack per page, and answers lookups by page or component id by
 * searching the topics in list order. The topics list holds the shared pointers, while whiteboard_
 * is a plain pointer into it. Undo stacks are made on first request, joined to one undo group and
 * keyed by page id, and the group's active stack follows the page given to setShownPage().
 */
#include "velliqor/document.h"

#include <QUndoGroup>
#include <QUndoStack>

#include "velliqor/component.h"
#include "velliqor/paper.h"
#include "velliqor/topic.h"

CDocument::CDocument(bool withWhiteboard) : undoGroup_(std::make_unique<QUndoGroup>()) {
  if (!withWhiteboard) return;
  boost::shared_ptr<CTopic> whiteboard(new CTopic(QStringLiteral("Whiteboard")));
  whiteboard->appendNewPaper();
  whiteboard_ = whiteboard.get();
  topics_.append(whiteboard);
}

CDocument::~CDocument() {
  // Commands refer to pages and components by id; drop them before the topics go.
  undoStacks_.clear();
  // Topics in reverse order: the last opened is the first closed.
  while (!topics_.isEmpty()) topics_.removeLast();
}

CTopic* CDocument::getTopicAt(int index) const {
  return index >= 0 && index < topics_.size() ? topics_[index].get() : nullptr;
}

int CDocument::getTopicIndex(const CTopic* topic) const {
  for (int i = 0; i < topics_.size(); ++i) {
    if (topics_[i].get() == topic) return i;
  }
  return -1;
}

int CDocument::addTopic(const boost::shared_ptr<CTopic>& topic) {
  if (!topic || getTopicIndex(topic.get()) >= 0) return -1;
  topics_.append(topic);
  emit topicsChanged();
  return topics_.size() - 1;
}

boost::shared_ptr<CTopic> CDocument::removeTopic(int index) {
  if (index < 0 || index >= topics_.size()) return boost::shared_ptr<CTopic>();
  boost::shared_ptr<CTopic> topic = topics_.takeAt(index);
  // The list has given up its reference, so the plain pointer is cleared before the caller can let
  // the topic die. The stacks go while the local pointer still keeps the pages readable for their
  // ids.
  if (topic.get() == whiteboard_) whiteboard_ = nullptr;
  dropUndoStacksOf(*topic);
  emit topicsChanged();
  return topic;
}

CPaper* CDocument::findPaper(qint64 paperId) const {
  for (const auto& topic : topics_) {
    if (CPaper* paper = topic->findPaper(paperId)) return paper;
  }
  return nullptr;
}

CComponent* CDocument::findComponent(qint64 componentId) const {
  for (const auto& topic : topics_) {
    for (int i = 0; i < topic->getPaperCount(); ++i) {
      if (CComponent* component = topic->getPaperAt(i)->getComponent(componentId)) return component;
    }
  }
  return nullptr;
}

QUndoStack* CDocument::undoStackOf(qint64 paperId) {
  auto found = undoStacks_.find(paperId);
  if (found != undoStacks_.end()) return found->second.get();
  // An id that no open topic holds gets no stack, so the map gains no entries for unknown pages.
  if (!findPaper(paperId)) return nullptr;
  auto stack = std::make_unique<QUndoStack>();
  undoGroup_->addStack(stack.get());
  return undoStacks_.emplace(paperId, std::move(stack)).first->second.get();
}

QUndoStack* CDocument::undoStack() const { return undoGroup_->activeStack(); }

void CDocument::setShownPage(qint64 paperId) {
  // Both -1 and an unknown id leave the group without an active stack, and undoStack() then
  // returns null.
  undoGroup_->setActiveStack(paperId == -1 ? nullptr : undoStackOf(paperId));
}

void CDocument::dropUndoStacksOf(const CTopic& topic) {
  for (int i = 0; i < topic.getPaperCount(); ++i) undoStacks_.erase(topic.getPaperAt(i)->getID());
}
