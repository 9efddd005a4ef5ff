// The control's drawing and window, its property page and its toolbox picture.
#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include "control_rig.h"
#include "module_resources.h"
#include "property_page.h"
#include "velliqor/offscreen.h"

namespace {

// The Qt application of one test process.
class WindowTest : public ::testing::Test {
 protected:
  // The destructor body runs before the members are destroyed, so the screens are released while
  // app_ still exists.
  ~WindowTest() override { releaseOffscreenScreens(); }

  // QApplication keeps referring to argc and argv for its whole life, so they are members declared
  // ahead of app_ and outlive it.
  int argc_ = 1;
  char name_[16] = "control_tests";
  char* argv_[2] = {name_, nullptr};
  QApplication app_{argc_, argv_};
};

// Returns the window alone; the interface reference used to create it is dropped on return. What
// keeps the object alive afterwards is the reference held by the window.
QWidget* makeWindow(IUnknown& object, QWidget* parent = nullptr) {
  com::ComPtr<IControlWindow> windowed;
  void* asked = nullptr;
  // QueryInterface hands over a counted reference. Storing it through out() lets the ComPtr take
  // it over, so it is released once.
  EXPECT_EQ(object.QueryInterface(IID_IControlWindow, &asked), S_OK);
  *windowed.out() = static_cast<IControlWindow*>(asked);
  QWidget* window = nullptr;
  EXPECT_EQ(windowed->CreateControlWindow(parent, &window), S_OK);
  return window;
}

TEST(ControlDrawing, WhiteWithAnEllipseInThePaintersBrush) {
  ControlRig rig;
  QImage image(60, 30, QImage::Format_RGB32);
  image.fill(Qt::black);
  {
    // The inner block ends the painter before the pixels are read.
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::red);
    rig.control().OnDraw(painter, QRect(0, 0, 60, 30));
  }
  EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(59, 29), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(30, 15), QColor(Qt::red));
}

TEST(ControlDrawing, NoWindowWithoutApplication) {
  ControlRig rig;
  // A non-null start value shows that the failing call sets the pointer to null itself.
  QWidget* window = reinterpret_cast<QWidget*>(1);
  EXPECT_EQ(rig.control().CreateControlWindow(nullptr, &window), E_UNEXPECTED);
  EXPECT_EQ(window, nullptr);
}

TEST_F(WindowTest, ControlWindowKeepsTheControl) {
  fake::Controller controller;
  com::ModuleCounter module;
  auto* control = new CZM_ZozivoravIvuCtrl(module, fake::bind(&controller));
  QWidget parent;
  QWidget* window = makeWindow(static_cast<IDispatch&>(*control), &parent);
  // Gives up the creator's reference, so from here the window's reference alone keeps the control
  // alive and deleting the window must bring the module count to 0.
  control->Release();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->parentWidget(), &parent);
  EXPECT_EQ(module.count(), 1) << "the window holds the control";
  window->resize(50, 30);
  const QImage shown = window->grab().toImage();
  EXPECT_EQ(shown.pixelColor(1, 1), QColor(Qt::white));
  // The ellipse fills the 50 by 30 window, so its outline touches the left edge at half height,
  // 15, while the corner near (1, 1) lies outside it.
  EXPECT_EQ(shown.pixelColor(0, 15), QColor(Qt::black)) << "the ellipse in the window's pen";
  // Deleted by hand although it has a parent, so that the count can be checked before the parent
  // goes.
  delete window;
  EXPECT_EQ(module.count(), 0);
}

TEST_F(WindowTest, PropertyPageHasCaptionAndNoInput) {
  com::ModuleCounter module;
  auto* page = new CZM_ZozivoravIvuPropPage(module);
  QWidget* window = makeWindow(static_cast<IDispatch&>(*page));
  page->Release();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(module.count(), 1) << "the window holds the page";
  EXPECT_EQ(window->windowTitle(), QString::fromUtf8("全般"));
  // The search covers nested children too, so a single label as the result means the page holds no
  // input field.
  const QList<QWidget*> children = window->findChildren<QWidget*>();
  ASSERT_EQ(children.size(), 1);
  EXPECT_NE(qobject_cast<QLabel*>(children[0]), nullptr);
  EXPECT_FALSE(qobject_cast<QLabel*>(children[0])->text().isEmpty());
  EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "a dialog of fixed size";
  EXPECT_GT(window->width(), 2 * window->height());
  delete window;
  EXPECT_EQ(module.count(), 0);
}

TEST(ModuleResources, ToolboxPicture) {
  const QImage picture = resources::toolboxPicture();
  EXPECT_EQ(picture.size(), QSize(16, 15));
}

}  // namespace
