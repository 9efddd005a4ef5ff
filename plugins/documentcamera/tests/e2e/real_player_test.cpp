// The camera page with the real player program and a simulated camera: the open action starts the
// player, which opens the camera and hands frames over; the page shows them.
#include <QPixmap>
#include <QTest>

#include "camsim/simulator.h"
#include "contextbarzamoohc.h"
#include "controlinstallation.h"
#include "velliqor/gui.h"
#include "doccamfixture.h"
#include "topiczamoohc.h"
#include "velliqor/component.h"
#include "velliqor/document.h"
#include "velliqor/paper.h"
#include "velliqor/velliqor.h"
#include "velliqor/workspace.h"
#include "zamoopenaction.h"

namespace {

class RealPlayerTest : public DocCamTest {
protected:
  void SetUp() override {
    useBuiltPrograms();
    QDir().mkpath(zamopaths::playerFolder());
    ASSERT_TRUE(QFile::copy(QString::fromLocal8Bit(qgetenv("ZAMO_LIB_DIR")) + "/ZM_ZozivoravIvu.so",
                            zamopaths::playerFolder() + "/ZM_ZozivoravIvu.so"));
    installControl();  // the player creates the control by its class id
    camera = &sim.plug(2);
  }
  static QPixmap shownPicture(CTopicZamoOhc* page) {
    return page->getPaperAt(0)->getComponent(page->pictureComponentId())->getPropertyValue("imagepixmap").value<QPixmap>();
  }

  camsim::Simulator sim;
  camsim::SimCamera* camera = nullptr;
};

TEST_F(RealPlayerTest, OpenActionShowsTheCameraPictureInThePage) {
  CZamoOhcOpenAction action(nullptr);
  ASSERT_TRUE(action.isEnabled());
  action.exec(false);
  ASSERT_TRUE(kit.messageBoxes().isEmpty()) << kit.messageBoxes().first().text.toStdString();
  auto* page = dynamic_cast<CTopicZamoOhc*>(CVelliqor::getWorkspace()->getCurrentTopic());
  ASSERT_TRUE(page);
  EXPECT_EQ(VideoPlayerProxy::instance()->getState(), 4);
  // Frames come every 200 ms; every second one reaches the page.
  pumpUntil([&] { return shownPicture(page).width() > 16; });
  EXPECT_GT(shownPicture(page).height(), 16);

  // The bar's auto focus reaches the camera through the player.
  QTest::mouseClick(page->contextBar()->button(4), Qt::LeftButton);
  pumpUntil([&] { return camera->state().autoFocus == 1; });

  // Closing the page ("Close page") ends the player and shows the whiteboard again.
  CWorkspace* workspace = CVelliqor::getWorkspace();
  ASSERT_TRUE(workspace->closeCurrentTopic());
  EXPECT_FALSE(VideoPlayerProxy::instance()->hasReceiver());
  EXPECT_EQ(workspace->getCurrentTopic(), workspace->getCurrentDocument()->getWhiteboardTopic());
  EXPECT_EQ(workspace->getCurrentDocument()->getTopicCount(), 1);
}

}  // namespace
