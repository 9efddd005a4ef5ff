/*
 * Supplies the do-nothing defaults of the two recognizer interfaces and the host's own
 * implementations of them. The host classes are local to this file: other code gets them through
 * the make functions, and isHostRecognizer tells the host's handwriting recognizer from another
 * one.
 */
#include "velliqor/recognizer.h"

CRecognizer::~CRecognizer() = default;

CRecognizedStrokes::~CRecognizedStrokes() = default;
bool CRecognizer::hasConfigDialog() const { return false; }
void CRecognizer::showConfigDialog(QWidget*) {}

CImeRecognizer::~CImeRecognizer() = default;
bool CImeRecognizer::hasConfigDialog() const { return false; }
void CImeRecognizer::showConfigDialog(QWidget*) {}

namespace {
// The host's own recognizer knows no handwriting: it offers nothing, in English.
class HostRecognizer : public CRecognizer {
public:
  QStringList recognize(const QList<QVector<QPointF>>&) override { return {}; }
  QString getName() const override { return QStringLiteral("Host Recognizer"); }
  QStringList getLanguages() const override { return {QStringLiteral("English")}; }
  QString getCurrentLanguage() const override { return QStringLiteral("English"); }
  // Nothing is stored: the result only says whether the one offered language was asked for. The
  // comparison is case-sensitive, so "english" gives false.
  bool setLanguage(const QString& language) override { return language == QLatin1String("English"); }
};

class HostImeRecognizer : public CImeRecognizer {
public:
  QString getName() const override { return QStringLiteral("Host Input Method"); }
  bool usesInputPanel() const override { return true; }
  void setInputMode(int) override {}
};
}  // namespace

boost::shared_ptr<CRecognizer> makeHostRecognizer() { return boost::shared_ptr<CRecognizer>(new HostRecognizer); }
boost::shared_ptr<CImeRecognizer> makeHostImeRecognizer() {
  return boost::shared_ptr<CImeRecognizer>(new HostImeRecognizer);
}

// A null pointer gives false, since dynamic_cast of null is null.
bool isHostRecognizer(const CRecognizer* recognizer) { return dynamic_cast<const HostRecognizer*>(recognizer); }
