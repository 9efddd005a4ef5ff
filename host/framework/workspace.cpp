/*
 * Tracks the topic and page on display and moves between them within one document. Changes go
 * through show(), which keeps the stored pointers, the document's undo history, the view and the
 * listeners in step. A change of topic also calls leaveTopic on the old one before show() and
 * selectTopic on the new one after it.
 */
#include "velliqor/workspace.h"

#include "velliqor/document.h"
#include "velliqor/journal.h"
#include "velliqor/paper.h"
#include "velliqor/topic.h"
#include "velliqor/velliqor.h"
#include "velliqor/view.h"

CWorkspace::CWorkspace(bool withWhiteboard) : document_(std::make_unique<CDocument>(withWhiteboard)) {}

CWorkspace::~CWorkspace() { closeDocument(); }

void CWorkspace::show(CTopic* topic, CPaper* paper) {
  topic_ = topic;
  paper_ = paper;
  if (document_) document_->setShownPage(paper ? paper->getID() : -1);
  if (CVelliqorView* view = CVelliqor::getView()) view->showPaper(topic, paper);
  emit currentPageChanged(topic, paper);
}

void CWorkspace::setCurrentTopicAndPage(CTopic* topic, qint64 paperId, int, bool) {
  if (!topic || !document_ || document_->getTopicIndex(topic) < 0) return;
  CPaper* paper = paperId == -1 ? topic->getPaperAt(0) : topic->findPaper(paperId);
  if (!paper) paper = topic->getPaperAt(0);
  CHostJournal::record(QStringLiteral("setCurrentTopicAndPage %1").arg(topic->typeName()));
  // A page change within the same topic neither leaves nor selects it again.
  if (topic == topic_) {
    show(topic, paper);
    return;
  }
  CTopic* previous = topic_;
  if (previous) previous->leaveTopic();
  // Shown before it is selected, so the new topic is already current while selectTopic runs;
  // select() clears it again if that throws.
  show(topic, paper);
  select(topic, previous);
}

bool CWorkspace::reselectCurrentTopic() {
  if (!topic_) return false;
  CHostJournal::record(QStringLiteral("reselectCurrentTopic %1").arg(topic_->typeName()));
  CTopic* topic = topic_;
  topic->leaveTopic();
  select(topic, topic);
  return true;
}

CPaper* CWorkspace::pageAfter(int step) const {
  if (!topic_ || !paper_) return nullptr;
  // On the first page a step of -1 asks for index -1; turnPage takes a null answer as nowhere to
  // go.
  return topic_->getPaperAt(topic_->getPaperIndex(paper_->getID()) + step);
}

bool CWorkspace::turnPage(int step) {
  CPaper* page = pageAfter(step);
  if (!page) return false;
  setCurrentTopicAndPage(topic_, page->getID(), -1, true);
  return true;
}

void CWorkspace::select(CTopic* topic, CTopic* previous) {
  try {
    topic->selectTopic(previous);
  } catch (...) {
    // The topic could not be opened: nothing is current until the caller decides.
    show(nullptr, nullptr);
    throw;
  }
}

void CWorkspace::deleteTopic(int index) {
  if (!document_) return;
  CTopic* topic = document_->getTopicAt(index);
  if (!topic) return;
  CHostJournal::record(QStringLiteral("deleteTopic %1").arg(index));
  // The document gives up its share of the topic below, so the pointers here and in the view must
  // be cleared first.
  if (topic == topic_) {
    topic->leaveTopic();
    show(nullptr, nullptr);
  }
  document_->removeTopic(index);
}

bool CWorkspace::closeCurrentTopic() {
  if (!document_ || !topic_ || topic_ == document_->getWhiteboardTopic()) return false;
  deleteTopic(document_->getTopicIndex(topic_));
  CTopic* next = document_->getWhiteboardTopic();
  if (!next) next = document_->getTopicAt(0);
  if (next) setCurrentTopicAndPage(next, -1, -1, true);
  return true;
}

void CWorkspace::closeDocument() {
  if (!document_) return;
  if (topic_) topic_->leaveTopic();
  // Needs the document still alive, as show() tells it that no page is shown.
  show(nullptr, nullptr);
  document_.reset();
}
