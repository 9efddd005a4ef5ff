#pragma once
// Host message boxes. Every one of them goes through one hook, so that tests can answer them.
#include <QMessageBox>
#include <QString>
#include <functional>

struct CMessageBoxRecord {
  QString kind;  // "simple" or "action"
  QString title;
  QString text;
  int icon = 0;
  int buttons = 0;
  int defaultButton = 0;
  QWidget* parent = nullptr;
};

class CMessageBoxHook {
public:
  // While a hook is set no box is shown: the hook gets the record and answers the button.
  using Hook = std::function<int(const CMessageBoxRecord&)>;
  static void set(Hook hook);
  static void reset();
  static bool isSet();
  static int call(const CMessageBoxRecord& record);
};

class CActionUtilities {
public:
  enum EMessageBoxType { MessageBoxWarning = 0, MessageBoxInformation = 1, MessageBoxQuestion = 2, MessageBoxCritical = 3 };
  // Shows a modal box of the type (an EMessageBoxType value) and answers the button chosen.
  static int messageBox(int type, QWidget* parent, const QString& title, const QString& text,
                        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton);
};

class CSimpleMessageBox : public QMessageBox {
  Q_OBJECT
public:
  CSimpleMessageBox(const QString& title, const QString& text, QMessageBox::Icon icon,
                    QMessageBox::StandardButtons buttons, QWidget* parent = nullptr);
  // The long form: up to three buttons, each a button code that may carry QMessageBox::Default or
  // QMessageBox::Escape; 0 for none.
  CSimpleMessageBox(const QString& title, const QString& text, QMessageBox::Icon icon, int button0, int button1,
                    int button2, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Dialog);
  int exec() override;
};
