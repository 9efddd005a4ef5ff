/*
 * Builds the set of tools and tracks which one is active and which pen was chosen last. The
 * manager owns the tools in tools_, in the order of the constructor's table, and hands out plain
 * pointers to them; active_ and recentPen_ point into the same set.
 */
#include "velliqor/tools.h"

#include "velliqor/controlsignalsource.h"
#include "velliqor/hosttext.h"
#include "velliqor/journal.h"

// An empty label falls back to the name. The label is stored raw, and getLabelText passes it
// through hostText at each call.
CTool::CTool(const QString& name, bool penTool, const QString& label)
    : name_(name), label_(label.isEmpty() ? name : label), penTool_(penTool) {}

QString CTool::getLabelText() const { return velliqor::hostText(label_); }

CToolManager::CToolManager() {
  struct Builtin {
    const char* name;
    const char* label;
    bool pen;
    double width;
    const char* colour;
  };
  // The handwriting pen writes ink meant for conversion into text.
  for (const Builtin& b : {Builtin{"pen", "Pen", true, 3.0, "#000000"},
                           Builtin{"highlighter", "Highlighter", true, 12.0, "#ffff00"},
                           Builtin{"handwriting", "Handwriting Pen", true, 3.0, "#0000c0"},
                           Builtin{"eraser", "Eraser", false, 20.0, "#ffffff"},
                           Builtin{"selection", "Select", false, 1.0, "#000000"}}) {
    auto tool = std::make_unique<CTool>(QString::fromLatin1(b.name), b.pen, QString::fromLatin1(b.label));
    tool->setToolProperty("linewidth", b.width);
    tool->setToolProperty("linestyle", static_cast<int>(Qt::SolidLine));
    tool->setToolProperty("pencolor", QString::fromLatin1(b.colour));
    tools_.push_back(std::move(tool));
  }
  // These lookups need the filled list. A recent pen exists from the start, although the active
  // tool is not a pen.
  recentPen_ = getTool("pen");
  active_ = getTool("selection");
}

CToolManager::~CToolManager() = default;

bool CToolManager::setActiveTool(const QString& name) {
  CTool* tool = getTool(name);
  if (!tool) return false;
  CHostJournal::record("setActiveTool " + name);
  // A tool that is not a pen leaves this alone: after the highlighter and then the eraser, the
  // recent pen is still the highlighter.
  if (tool->isPenTool()) recentPen_ = tool;
  // Choosing the active tool again succeeds but sends no signal.
  if (tool == active_) return true;
  active_ = tool;
  emit CControlSignalSource::get()->signalToolChanged();
  return true;
}

CTool* CToolManager::getTool(const QString& name) const {
  for (const auto& tool : tools_) {
    if (tool->getName() == name) return tool.get();
  }
  return nullptr;
}

QStringList CToolManager::toolNames() const {
  QStringList names;
  for (const auto& tool : tools_) names.append(tool->getName());
  return names;
}
