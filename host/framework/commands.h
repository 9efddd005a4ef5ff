#pragma once
// Undoable commands of the host and the batch that groups them.
#include <QString>
#include <QVariant>
#include <boost/shared_ptr.hpp>

class CComponent;
class CDocument;
class QUndoCommand;

namespace velliqor {

// Runs the command, which changes the page paperId, now. Inside a batch it joins the batch;
// otherwise it becomes an undo step of that page on its own.
void issueCommand(CDocument* document, qint64 paperId, QUndoCommand* command);

QUndoCommand* makeInsertCommand(CDocument* document, const boost::shared_ptr<CComponent>& component, qint64 paperId,
                                int index);
QUndoCommand* makeRemoveCommand(CDocument* document, qint64 componentId);
QUndoCommand* makeUpdatePropertyCommand(CDocument* document, qint64 componentId, const QString& name,
                                        const QVariant& value);

void beginBatch();
// Names the step that the batch in progress becomes (in English, as Edit's undo entry names it);
// without a name it takes the name its commands share.
void nameBatch(const QString& step);
// Ends a batch level; the outermost one keeps its commands as one step or rolls them back.
void endBatch(bool discard);

}  // namespace velliqor
