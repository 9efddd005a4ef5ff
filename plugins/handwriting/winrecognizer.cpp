#include "winrecognizer.h"

#include <exception>

#include "com/bstr.h"
#include "handwritingsettings.h"
#include "inkobjects.h"

namespace {
constexpr LONG kMaxCandidates = 9;

QString textOf(IInkRecognitionAlternate* alternate) {
  com::Bstr text;
  if (FAILED(alternate->get_String(text.out()))) return QString();
  const std::u16string_view view = text.view();
  return QString::fromUtf16(view.data(), static_cast<int>(view.size()));
}

// The lines of the alternate joined by "\r\n".
QString joinedLines(IInkRecognitionAlternate* alternate) {
  com::ComPtr<IInkRecognitionAlternates> lines;
  LONG count = 0;
  if (FAILED(alternate->get_LineAlternates(lines.out())) || !lines || FAILED(lines->get_Count(&count))) return QString();
  QString text;
  for (LONG j = 0; j < count; ++j) {
    com::ComPtr<IInkRecognitionAlternate> line;
    const QString s = SUCCEEDED(lines->Item(j, line.out())) && line ? textOf(line.get()) : QString();
    text = j == 0 ? s : text + QStringLiteral("\r\n") + s;
  }
  return text;
}
}  // namespace

CWinRecognizer::CWinRecognizer() {
  loadSettings();
  const bool inkInstalled = static_cast<bool>(createInkObject<IInkRecognizers>(CLSID_InkRecognizers, IID_IInkRecognizers));
  if (inkInstalled && m_languages.isEmpty()) buildLanguageTable();
  bool known = false;
  for (int lcid : m_languages) known = known || lcid == m_langId;
  if (m_langId == 0 || !known) selectLanguageFromUi();
}

CWinRecognizer::~CWinRecognizer() {
  if (m_bDeleteSettings) {
    deleteHandwritingSettings();
  } else {
    saveSettings();
  }
}

QString CWinRecognizer::getName() const { return QStringLiteral("Handwriting Recognizer"); }

void CWinRecognizer::loadSettings() {
  const HandwritingSettings settings = loadHandwritingSettings();
  m_langId = settings.langId;
  m_bEnabled = settings.enabled;
}

void CWinRecognizer::saveSettings() const { saveHandwritingSettings({m_langId, m_bEnabled}); }

com::ComPtr<IInkRecognizer> CWinRecognizer::createDefaultRecognizer(int lcid) {
  try {
    com::ComPtr<IInkRecognizer> recognizer;
    auto recognizers = createInkObject<IInkRecognizers>(CLSID_InkRecognizers, IID_IInkRecognizers);
    if (!recognizers) return recognizer;
    if (FAILED(recognizers->GetDefaultRecognizer(lcid, recognizer.out()))) recognizer.reset();
    return recognizer;
  } catch (const std::exception&) {
    return com::ComPtr<IInkRecognizer>();
  }
}

bool CWinRecognizer::prepareRecognition() {
  m_pInkCollector = createInkObject<IInkCollector>(CLSID_InkCollector, IID_IInkCollector);
  if (!m_pInkCollector) return false;
  com::ComPtr<IInkRecognizer> recognizer = createDefaultRecognizer(m_langId);
  if (!recognizer) return false;
  m_pRecognizerContext.reset();
  if (FAILED(recognizer->CreateRecognizerContext(m_pRecognizerContext.out()))) m_pRecognizerContext.reset();
  return static_cast<bool>(m_pRecognizerContext);
}

QStringList CWinRecognizer::recognize(const QList<QVector<QPointF>>& strokes) {
  QStringList candidates;
  if (!prepareRecognition()) return candidates;
  try {
    recognizeStrokes(strokes, candidates);
  } catch (const std::exception&) {
    // A failing ink call stops here: the candidates gathered so far are the answer.
  }
  return candidates;
}

bool CWinRecognizer::recognizeStrokes(const QList<QVector<QPointF>>& strokes, QStringList& candidates) {
  com::ComPtr<IInkDisp> ink;
  if (FAILED(m_pInkCollector->get_Ink(ink.out())) || !ink) return false;
  for (const QVector<QPointF>& points : strokes) {
    if (finitePoints(points).isEmpty()) continue;
    com::Variant packets;
    if (!makePacketData(points, packets)) return false;
    com::ComPtr<IInkStrokeDisp> stroke;
    if (FAILED(ink->CreateStroke(packets, com::Variant(), stroke.out())) || !stroke) return false;
  }
  com::ComPtr<IInkStrokes> inkStrokes;
  if (FAILED(ink->get_Strokes(inkStrokes.out())) || FAILED(m_pRecognizerContext->putref_Strokes(inkStrokes.get()))) {
    return false;
  }
  InkRecognitionStatus status = IRS_NoError;
  com::ComPtr<IInkRecognitionResult> result;
  if (FAILED(m_pRecognizerContext->Recognize(&status, result.out())) || status != IRS_NoError || !result) return false;
  com::ComPtr<IInkRecognitionAlternates> alternates;
  if (FAILED(result->AlternatesFromSelection(0, -1, kMaxCandidates, alternates.out())) || !alternates) return false;
  LONG count = 0;
  if (FAILED(alternates->get_Count(&count))) return false;
  for (LONG i = 0; i < count; ++i) {
    com::ComPtr<IInkRecognitionAlternate> alternate;
    if (FAILED(alternates->Item(i, alternate.out())) || !alternate) continue;
    const QString text = joinedLines(alternate.get());
    if (!text.isEmpty()) candidates.append(text);
  }
  return true;
}
