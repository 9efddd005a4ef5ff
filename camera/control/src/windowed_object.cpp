/*
 * Gives automation objects a second interface for making windows, and ties lifetimes together:
 * each window holds a reference to its object from construction to destruction, so the object
 * outlives its windows.
 */
#include "windowed_object.h"

#include <QApplication>
#include <QThread>

HRESULT WindowedObject::QueryInterface(REFIID iid, void** object) {
  if (object && iid == IID_IControlWindow) {
    AddRef();
    *object = static_cast<IControlWindow*>(this);
    return S_OK;
  }
  return com::DispatchObject::QueryInterface(iid, object);
}

// False without a QApplication, as with no application at all or a plain QCoreApplication, because
// widgets need one.
bool WindowedObject::canMakeWindows() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) &&
         QThread::currentThread() == QCoreApplication::instance()->thread();
}

ObjectWindow::ObjectWindow(WindowedObject& object, QWidget* parent) : QWidget(parent), object_(object) { object_.AddRef(); }

ObjectWindow::~ObjectWindow() { object_.Release(); }
