#pragma once
// The camera page type: one fixed-size page with one picture component that shows the document
// camera's live picture while the topic is current.
#include <QObject>
#include <QPixmap>
#include <QString>

#include "velliqor/topic.h"
#include "boardpresence.h"
#include "pendingcapture.h"
#include "picturewatch.h"
#include "playerrevival.h"
#include "zamo_frame_pixels.h"

class CAction;
class CComponent;
class CContextbarZamoOhc;
class CXMLSerializeInfo;
class QTextStream;

class Q_DECL_EXPORT CTopicZamoOhc : public QObject, public CTopic {
  Q_OBJECT
public:
  explicit CTopicZamoOhc(const QString& deviceName);
  ~CTopicZamoOhc() override;

  QString typeName() const override;
  QString getDeviceName() const { return m_deviceName; }
  void selectTopic(CTopic* previous) override;
  void leaveTopic() override;
  bool doCapture() override;
  bool isTopicAppendAble() const override { return m_appendAllowed; }
  bool isPaperCopyAllowed() const override { return m_copyAllowed; }
  bool isTopMost() const override { return true; }
  bool canMovePaper() const override { return false; }
  bool isPaperDeleteAllowed() const override { return false; }
  bool isTopicPrintAble() const override { return false; }
  bool supportsCopyToWhiteboard() const override { return false; }
  bool supportsExporting() const override { return false; }
  bool supportsPrinting() const override { return false; }

  void play();
  void pause();
  void capture();
  void updateRect();

  // The page has no stored state of its own.
  virtual void serialize(CXMLSerializeInfo& info, QTextStream& stream);

  CContextbarZamoOhc* contextBar() const { return m_contextBar; }
  double displayFactor() const { return m_displayFactor; }
  void setDisplayFactor(double factor) { m_displayFactor = factor; }
  bool hasFillColour() const { return m_fillColour; }
  qint64 pictureComponentId() const { return m_pictureId; }
  // True while the page plays but no frame has come for a while (the camera was pulled).
  bool pictureMissing() const { return m_watch.pictureMissing(); }
  PictureWatch& pictureWatch() { return m_watch; }
  PendingCapture& pendingCapture() { return m_pendingCapture; }
  // A command found the player gone: while the page is shown it is started again.
  void playerHasGone();
  // The player told of a new state: the bar's play/pause shows it.
  void playerStateChanged(int state);

public slots:
  // One new frame from the player: every second one is read and shown.
  void CallingSlots();

private slots:
  void slotToolChanged();
  void slotShowLiveDesktopTemporary();
  void slotHideLiveDesktopOnDemand();
  void slotPreActionTrigger(const CAction* action);
  void slotActionTriggered(const CAction* action);

private:
  CComponent* getZamoOhcImage() const;
  QPixmap getPlayingImage();
  QPixmap getImage();
  bool getZamoImage();
  void setPicture(const QPixmap& picture);
  void restoreDisplayZoom();
  // What the page asks of an opened player before it shows its picture.
  void startShowing();
  // Asks the player to play; a play that the player answers without playing is told to the user.
  void playAndTellAFailure();
  void onPlayerRevived();
  void onRevivalFailed(const QString& reason);
  // The board left the screen or came back: the picture beneath it goes and comes with it.
  void boardPresenceChanged(bool away);
  // The player's picture shows only while its board does; a board away takes it back when it returns.
  bool pictureMayShow() const { return !m_board.away(); }
  // The page with its picture as it is now becomes a page of the whiteboard, which is shown.
  void copyToWhiteboard();
  // A capture that waited for the player: a still of the frame that came, or the user is told.
  void captureFreshStill();
  static void reportNoPicture();
  bool activeToolDraws() const;

  CContextbarZamoOhc* m_contextBar = nullptr;
  QString m_deviceName;
  double m_displayFactor = 1.0;
  bool m_fillColour = false;
  bool m_appendAllowed = true;
  bool m_copyAllowed = false;
  qint64 m_pictureId = -1;
  QPixmap m_frame;
  // The player's decoded picture, kept mapped from one frame to the next.
  zamoprotocol::FramePixelsReader m_pixels;
  int m_frameCounter = 0;
  // Between a successful selection and the leaving of the page.
  bool m_shown = false;
  PlayerRevival m_revival;
  PictureWatch m_watch;
  PendingCapture m_pendingCapture;
  BoardPresence m_board;
};
