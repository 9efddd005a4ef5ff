#pragma once
// The floating bar over the board while the camera page is current: capture, play/pause, the
// player's display zoom, auto focus, brightness and the camera's optical zoom.
#include <QFrame>
#include <QPoint>

class CIconButton;
class CTopicZamoOhc;
class QLayout;
class QMouseEvent;
class QSize;

class CContextbarZamoOhc : public QFrame {
  Q_OBJECT
public:
  // A frameless window owned by the host's window, over the board with it: the board's keeper puts it
  // above the board, a window manager keeps it above its owner. It takes no keyboard focus (the
  // board's shortcuts work while it shows) and is not kept above other programs.
  static constexpr Qt::WindowFlags kWindowFlags =
      Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;

  CContextbarZamoOhc(CTopicZamoOhc* topic, QWidget* parent);

  // The bar's buttons in bar order (tests and the topic's callers read them).
  CIconButton* button(int position) const;
  QPoint dragAnchor() const { return m_dragAnchor; }

public slots:
  // Shows on the play/pause button the picture that fits the player's state.
  void update();
  // The play/pause button for a state the player has told (without asking it again).
  void showState(int playerState);

private slots:
  void slotButtonCaptureClicked(bool bChecked);
  void slotButtonPlayPauseClicked(bool bChecked);
  void slotButtonZoomInClicked(bool bChecked);
  void slotButtonZoomOutClicked(bool bChecked);
  void setToolTips();
  void slotLanguageChanged();
  void slotButtonAutoFocusClicked(bool bChecked);
  void slotButtonDarkerClicked(bool bChecked);
  void slotButtonBrighterClicked(bool bChecked);
  void slotButtonTZoom_inClicked(bool bChecked);
  void slotButtonTZoom_outClicked(bool bChecked);

protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

private:
  CIconButton* createButton(const QString& name, const QSize& size, QLayout* layout, const char* member);
  CIconButton* createButtonWithRes(const QString& path, const QSize& size, QLayout* layout, const char* member);
  CIconButton* addButton(const QPixmap& picture, const QSize& size, QLayout* layout, const char* member);
  // Runs one player command, then re-places the page's picture and the play/pause picture.
  template <class Command>
  void runCommand(Command command);

  static constexpr int kButtonCount = 9;
  CIconButton* m_buttons[kButtonCount] = {};
  CTopicZamoOhc* m_topic;
  QPoint m_dragAnchor;
};
