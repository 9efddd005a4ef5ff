#pragma once
// Whether anyone can see a top-level window: on X11 the server tells when other windows cover it
// whole (a compositing manager draws every window itself, so there nothing counts as covered).
// Elsewhere a window always counts as seen.
#include <QObject>
#include <memory>

class QSocketNotifier;
class QWidget;

namespace qtglue {

class WindowVisibility : public QObject {
  Q_OBJECT
public:
  // Watches the widget's top-level window; a child of the widget.
  explicit WindowVisibility(QWidget* widget);
  ~WindowVisibility() override;

  bool fullyCovered() const { return covered_; }

signals:
  void coveredChanged(bool covered);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void watch();
  void readEvents();

  QWidget* window_;
  struct Connection;
  std::unique_ptr<Connection> connection_;
  std::unique_ptr<QSocketNotifier> notifier_;
  bool covered_ = false;
};

}  // namespace qtglue
