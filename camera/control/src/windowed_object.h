#pragma once
// Automation objects that can also show themselves in a container's window (the control and its
// property page), and the windows they make, which keep their object alive. Both interfaces of an
// object share one reference count.
#include <QWidget>

#include "com/control_window.h"
#include "com/dispatch_table.h"

class WindowedObject : public com::DispatchObject, public IControlWindow {
 public:
  using com::DispatchObject::DispatchObject;

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return com::DispatchObject::AddRef(); }
  ULONG Release() override { return com::DispatchObject::Release(); }

 protected:
  ~WindowedObject() override = default;

  // A new Window(object, parent), made only on the thread of the Qt application.
  template <class Window, class Object>
  static HRESULT makeWindow(Object& object, QWidget* parent, QWidget** window) {
    if (!window) return E_POINTER;
    *window = nullptr;
    if (!canMakeWindows()) return E_UNEXPECTED;
    *window = new Window(object, parent);
    return S_OK;
  }

 private:
  static bool canMakeWindows();
};

// A window holding a reference to the object it shows.
class ObjectWindow : public QWidget {
  Q_OBJECT

 public:
  ObjectWindow(WindowedObject& object, QWidget* parent);
  ~ObjectWindow() override;

 private:
  WindowedObject& object_;
};
