#pragma once
// A running test host with the camera plug-in's classes in this process, and the helpers the
// camera tests share.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QString>
#include <functional>
#include <memory>

#include "packagepaths.h"
#include "pump_messages.h"
#include "scoped_env.h"
#include "velliqor/document.h"
#include "velliqor/testkit.h"
#include "velliqor/topic.h"
#include "velliqor/velliqor.h"
#include "velliqor/workspace.h"
#include "videoplayerproxy.h"

class DocCamTest : public ::testing::Test {
protected:
  DocCamTest() = default;
  ~DocCamTest() override {
    // Pages send their last requests while the player link still exists.
    kit.core().shutDownDocuments();
    VideoPlayerProxy::releaseInstance();
    VideoPlayerProxy::setLauncher(nullptr);
  }

  static CWorkspace* workspace() { return CVelliqor::getWorkspace(); }
  static CDocument* document() { return workspace()->getCurrentDocument(); }
  // The camera pages of the current document.
  static int cameraPages() {
    int pages = 0;
    for (int i = 0; i < document()->getTopicCount(); ++i)
      pages += document()->getTopicAt(i)->typeName() == "ZAMO OHC" ? 1 : 0;
    return pages;
  }

  // Serves this thread's messages until done holds (fails the test after a few seconds).
  static void pumpUntil(const std::function<bool()>& done) {
    EXPECT_TRUE(testenv::pumpMessagesUntil(done, 5000));
  }
  // Serves what is queued now (notifications taken during a request reach their listener here).
  static void pumpPending() { testenv::pumpMessagesFor(20); }

  // Puts the built translation files into the test host's package folder.
  void installTranslations() {
    QDir().mkpath(zamopaths::packageFolder());
    const QString built = QString::fromLocal8Bit(qgetenv("ZAMO_LIB_DIR")) + "/../plugins/" + zamopaths::kPackageFolder;
    for (const char* language : {"ja", "en"}) {
      const QString name = QStringLiteral("zamotopicplugin_%1.qm").arg(language);
      QFile::copy(built + "/" + name, zamopaths::packageFolder() + "/" + name);
    }
  }

  // A player program in the package's player folder (never run: the launcher is replaced).
  void putPlayerProgram() {
    QDir().mkpath(zamopaths::playerFolder());
    QFile program(zamopaths::playerFolder() + "/ZamoPlayer");
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\n");
    program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
  }

  // The build's program folder (the registration tool, the player once built).
  QString builtBinFolder() const { return builtBin_; }
  void useBuiltPrograms() { binFolder_.set(builtBin_.toLocal8Bit().constData()); }

  CHostTestKit kit;

private:
  QString builtBin_ = QString::fromLocal8Bit(qgetenv("ZAMO_BIN_DIR"));
  QTemporaryDir emptyBin_;
  // No player program anywhere unless a test puts one into the package.
  testenv::ScopedEnv binFolder_{"ZAMO_BIN_DIR", emptyBin_.path().toLocal8Bit().constData()};
};
