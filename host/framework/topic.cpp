/*
 * Holds a topic's papers in order, creates and copies them, paints their background and gives the
 * default answers about what a topic allows. The topic owns its papers, and the pointers it
 * returns are borrowed. An index is a position while an id names the paper itself; lookups by id
 * go through getPaperIndex.
 */
#include "velliqor/topic.h"

#include <QBrush>
#include <QGraphicsItem>
#include <QPainter>

#include "velliqor/component.h"
#include "velliqor/paper.h"

namespace {
// Ids count up from 1 and are not given out twice within one run.
qint64 nextTopicId() {
  static qint64 value = 0;
  return ++value;
}
}  // namespace

CTopic::CTopic(const QString& name) : id_(nextTopicId()), name_(name) {}

CTopic::~CTopic() = default;

CPaper* CTopic::appendNewPaper() {
  if (!isTopicAppendAble()) return nullptr;
  papers_.push_back(std::make_unique<CPaper>(this));
  return papers_.back().get();
}

CPaper* CTopic::getPaperAt(int index) const {
  if (index < 0 || index >= getPaperCount()) return nullptr;
  return papers_[static_cast<size_t>(index)].get();
}

// An unknown id becomes index -1, which getPaperAt turns into nullptr.
CPaper* CTopic::findPaper(qint64 paperId) const { return getPaperAt(getPaperIndex(paperId)); }

int CTopic::getPaperIndex(qint64 paperId) const {
  for (size_t i = 0; i < papers_.size(); ++i) {
    if (papers_[i]->getID() == paperId) return static_cast<int>(i);
  }
  return -1;
}

CPaper* CTopic::copyPaper(int index, CTopic* target) {
  CPaper* source = getPaperAt(index);
  if (!source || !target || !isPaperCopyAllowed()) return nullptr;
  // The target decides whether it takes another paper. It may be this same topic: source stays
  // valid when papers_ grows, as the vector holds pointers to the papers.
  CPaper* copy = target->appendNewPaper();
  if (!copy) return nullptr;
  for (const char* name : {"fixedsize", "backgroundbrush"}) copy->setPropertyValue(name, source->getPropertyValue(name));
  copy->setPaperSize(source->getPaperSize());
  for (const auto& component : source->getComponents()) {
    // The original's z value is handed on with each clone so that the stacking can carry over.
    copy->insertComponentTo(-1, component->clone(), component->graphicsItem()->zValue());
  }
  return copy;
}

QString CTopic::typeName() const { return QStringLiteral("whiteboard"); }

void CTopic::drawBackground(QPainter* painter, const QRectF& rect, CPaper* paper, bool) {
  QBrush brush(Qt::white);
  if (paper) {
    const QVariant value = paper->getPropertyValue("backgroundbrush");
    // Without a paper, or with a value that does not convert to a brush, the background stays
    // white.
    if (value.canConvert<QBrush>()) brush = value.value<QBrush>();
  }
  painter->fillRect(rect, brush);
}

void CTopic::selectTopic(CTopic*) {}
void CTopic::leaveTopic() {}
bool CTopic::doCapture() { return false; }
bool CTopic::isTopicAppendAble() const { return true; }
bool CTopic::isPaperCopyAllowed() const { return true; }
bool CTopic::isTopMost() const { return false; }
bool CTopic::canMovePaper() const { return true; }
bool CTopic::isPaperDeleteAllowed() const { return true; }
bool CTopic::isTopicPrintAble() const { return true; }
bool CTopic::supportsCopyToWhiteboard() const { return true; }
bool CTopic::supportsExporting() const { return true; }
bool CTopic::supportsPrinting() const { return true; }
