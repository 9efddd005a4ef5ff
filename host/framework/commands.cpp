/*
 * Turns changes of a page into undo steps on that page's QUndoStack, singly or grouped in a batch.
 * The make functions build a command; issueCommand pushes it, or, inside a batch, runs it and
 * adopts it under the batch's command. CBatchModeScope opens and closes batches: nested scopes
 * only count depth, and the outermost end pushes everything as one step or undoes it. The open
 * batch is a single static object shared by all callers, so these calls belong on one thread.
 */
#include "commands.h"

#include <QGraphicsItem>
#include <QPointer>
#include <QUndoStack>
#include <memory>

#include "velliqor/batchmodescope.h"
#include "velliqor/component.h"
#include "velliqor/document.h"
#include "velliqor/inkstroke.h"
#include "velliqor/journal.h"
#include "velliqor/paper.h"

namespace velliqor {
namespace {

// Steps are named in the user's words (in English; Edit shows them in the user's language).
QString insertStep(const CComponent& component) {
  // Ink is recognized before the type is compared, and handwriting wins over highlight when both
  // properties are set.
  if (isInkStroke(&component)) {
    if (component.getPropertyValue("handwriting").toBool()) return QStringLiteral("Handwriting");
    return component.getPropertyValue("highlight").toBool() ? QStringLiteral("Highlighter Stroke")
                                                            : QStringLiteral("Pen Stroke");
  }
  const QString type = component.getType();
  if (type == QLatin1String("text")) return QStringLiteral("Insert Text");
  if (type == QLatin1String("image")) return QStringLiteral("Insert Picture");
  if (type == QLatin1String("line")) return QStringLiteral("Draw Line");
  return QStringLiteral("Insert");
}

// Ink goes as the eraser takes it; anything else is deleted.
QString removeStep(const CComponent* component) {
  const bool ink = component && (isInkStroke(component) || component->getType() == QLatin1String("line"));
  return ink ? QStringLiteral("Erase") : QStringLiteral("Delete");
}

// Pages and components are found again by id, so a command outlives a deleted page safely.
class InsertCommand : public QUndoCommand {
public:
  // The component must not be null, as its name is taken at once. The base class is initialized
  // first, so insertStep reads the component before it is moved away.
  InsertCommand(CDocument* document, boost::shared_ptr<CComponent> component, qint64 paperId, int index)
      : QUndoCommand(insertStep(*component)), document_(document), component_(std::move(component)),
        paperId_(paperId), index_(index) {}
  void redo() override {
    if (CPaper* paper = document_ ? document_->findPaper(paperId_) : nullptr) {
      paper->insertComponentTo(index_, component_, component_->graphicsItem()->zValue());
    }
  }
  void undo() override {
    // component_ keeps the component alive while it is off the page, so a redo puts the same
    // object back, with its id and z value.
    if (CPaper* paper = document_ ? document_->findPaper(paperId_) : nullptr) paper->removeComponent(component_->getID());
  }

private:
  QPointer<CDocument> document_;
  boost::shared_ptr<CComponent> component_;
  qint64 paperId_;
  int index_;
};

class RemoveCommand : public QUndoCommand {
public:
  // The step's name is taken now, while the component can still be found; a missing one is named
  // "Delete".
  RemoveCommand(CDocument* document, qint64 componentId)
      : QUndoCommand(removeStep(document ? document->findComponent(componentId) : nullptr)), document_(document),
        componentId_(componentId) {}
  void redo() override {
    CComponent* component = document_ ? document_->findComponent(componentId_) : nullptr;
    // When nothing is found, removed_ stays empty and undo does nothing. Page and index are read
    // anew on every redo, because the component's place may have changed since.
    if (!component || !component->getPaper()) return;
    paperId_ = component->getPaper()->getID();
    index_ = component->getPaper()->getComponentIndex(componentId_);
    removed_ = component->getPaper()->removeComponent(componentId_);
  }
  void undo() override {
    CPaper* paper = document_ ? document_->findPaper(paperId_) : nullptr;
    if (paper && removed_) paper->insertComponentTo(index_, removed_, removed_->graphicsItem()->zValue());
    // The page holds the component again; giving up the reference also keeps a repeated undo from
    // inserting it twice.
    removed_.reset();
  }

private:
  QPointer<CDocument> document_;
  qint64 componentId_;
  qint64 paperId_ = -1;
  int index_ = -1;
  boost::shared_ptr<CComponent> removed_;
};

class UpdatePropertyCommand : public QUndoCommand {
public:
  UpdatePropertyCommand(CDocument* document, qint64 componentId, const QString& name, const QVariant& value)
      : QUndoCommand(QStringLiteral("Change")), document_(document), componentId_(componentId),
        name_(name), value_(value) {
    // The old value is the one at construction, not at the first redo. If it is 1 now and another
    // command makes it 2 before this one runs, undo returns to 1, so a command should be issued
    // right after it is made.
    if (CComponent* component = find()) old_ = component->getPropertyValue(name);
  }
  void redo() override {
    if (CComponent* component = find()) component->setPropertyValue(name_, value_);
  }
  void undo() override {
    if (CComponent* component = find()) component->setPropertyValue(name_, old_);
  }

private:
  CComponent* find() const { return document_ ? document_->findComponent(componentId_) : nullptr; }
  QPointer<CDocument> document_;
  qint64 componentId_;
  QString name_;
  QVariant value_;
  QVariant old_;
};

// The commands of one batch: already run when the batch ends, so the first redo (from
// QUndoStack::push) does nothing.
class BatchCommand : public QUndoCommand {
public:
  void redo() override {
    // The base class redoes the children in order, and its undo takes them in reverse.
    if (pushed_) QUndoCommand::redo();
    pushed_ = true;
  }
  // The step's name: the one given, else what its commands share, else a change of the page.
  void nameStep(const QString& given) {
    QString shared = childCount() > 0 ? child(0)->text() : QString();
    for (int i = 1; i < childCount(); ++i) {
      // Three children named "Erase" give "Erase"; an "Erase" with an "Insert Text" leaves shared
      // empty, and the step becomes "Edit Page" unless a name was given.
      if (child(i)->text() != shared) shared.clear();
    }
    setText(!given.isEmpty() ? given : !shared.isEmpty() ? shared : QStringLiteral("Edit Page"));
  }

private:
  bool pushed_ = false;
};

// command stays null until the batch makes its first change. The stack is held weakly, since it
// may be destroyed while the batch is open.
struct Batch {
  int depth = 0;
  QString name;
  std::unique_ptr<BatchCommand> command;
  QPointer<QUndoStack> stack;
};

Batch& batch() {
  static Batch value;
  return value;
}

// A child command of a batch: moves the finished command under the batch's parent.
class Adopted : public QUndoCommand {
public:
  // QUndoCommand takes its parent only at construction, so a finished command cannot be moved
  // under the batch directly. The parent owns this wrapper, and the wrapper owns the command.
  Adopted(QUndoCommand* inner, QUndoCommand* parent) : QUndoCommand(inner->text(), parent), inner_(inner) {}
  void redo() override { inner_->redo(); }
  void undo() override { inner_->undo(); }

private:
  std::unique_ptr<QUndoCommand> inner_;
};

}  // namespace

// Takes ownership of the command in every case: it goes to the stack, is deleted, or is held by an
// Adopted.
void issueCommand(CDocument* document, qint64 paperId, QUndoCommand* command) {
  Batch& current = batch();
  QUndoStack* stack = document->undoStackOf(paperId);
  if (current.depth == 0) {
    if (stack) {
      // push calls redo, so this is where the change takes place.
      stack->push(command);
    } else {  // not a page of the document: nothing to change, nothing to undo
      delete command;
    }
    return;
  }
  // A batch is one step of the page its first command changes.
  if (!current.command) {
    current.command = std::make_unique<BatchCommand>();
    // If the first command's page has no stack, this stays null and endBatch undoes the whole
    // batch.
    current.stack = stack;
  }
  // Runs at once, so that later commands of the batch are built on the changed page.
  command->redo();
  new Adopted(command, current.command.get());
}

QUndoCommand* makeInsertCommand(CDocument* document, const boost::shared_ptr<CComponent>& component, qint64 paperId,
                                int index) {
  return new InsertCommand(document, component, paperId, index);
}

QUndoCommand* makeRemoveCommand(CDocument* document, qint64 componentId) {
  return new RemoveCommand(document, componentId);
}

QUndoCommand* makeUpdatePropertyCommand(CDocument* document, qint64 componentId, const QString& name,
                                        const QVariant& value) {
  return new UpdatePropertyCommand(document, componentId, name, value);
}

void beginBatch() { ++batch().depth; }

void nameBatch(const QString& step) {
  // The last name given wins, from whatever depth; outside a batch the call is ignored, so no name
  // leaks into the next one.
  if (batch().depth > 0) batch().name = step;
}

void endBatch(bool discard) {
  Batch& current = batch();
  if (current.depth == 0) return;
  // Only the outermost end goes on: at depth 2 an inner end lowers it to 1, and its commands stay
  // in the shared batch.
  if (--current.depth > 0) return;
  // The shared state is emptied before undo or push runs, so that a batch begun in reaction to
  // either starts fresh.
  std::unique_ptr<BatchCommand> command = std::move(current.command);
  QPointer<QUndoStack> stack = current.stack;
  current.stack = nullptr;
  const QString name = std::move(current.name);
  current.name.clear();
  if (!command) return;  // an empty batch leaves no step
  if (discard || !stack) {
    // The commands have already run, so they are undone, last one first, and then deleted with the
    // unique_ptr.
    command->undo();
    return;
  }
  command->nameStep(name);
  // The stack becomes the owner. Its immediate redo is the one that BatchCommand skips, as the
  // changes are already on the page.
  stack->push(command.release());
}

}  // namespace velliqor

CBatchModeScope::CBatchModeScope(qint64 id) : id_(id) {
  CHostJournal::record(QStringLiteral("CBatchModeScope %1").arg(id));
  velliqor::beginBatch();
}

CBatchModeScope::~CBatchModeScope() {
  CHostJournal::record(QStringLiteral("~CBatchModeScope discard=%1").arg(discard_ ? 1 : 0));
  // discard_ is read only now, so it counts as it stands when the scope closes. The destructor
  // also runs when an exception leaves the scope, so the depth is always lowered again.
  velliqor::endBatch(discard_);
}
