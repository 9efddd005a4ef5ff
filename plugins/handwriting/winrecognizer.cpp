/*
 * Turns the host's strokes into candidate texts through the system's ink objects and keeps the
 * language and enabled settings over the recognizer's life. The constructor loads the settings,
 * builds the language table and replaces a stored language that is not in it; the destructor saves
 * or deletes the settings. A recognition creates a collector and a context for the current
 * language, puts the usable strokes into the ink, and reads the alternates back as texts. Next to
 * the texts it fills m_strokesRead, whose entries correspond by index to the candidates returned.
 */
#include "winrecognizer.h"

#include <algorithm>
#include <exception>

#include "com/bstr.h"
#include "handwritingsettings.h"
#include "inkobjects.h"

namespace {
constexpr LONG kMaxCandidates = 9;

// The length comes from the view, so the text is copied without searching for a terminator. A
// failed call gives an empty string.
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
    // A line that cannot be read counts as empty and keeps its place: "12", an unreadable line and
    // "L" give "12\r\n\r\nL".
    const QString s = SUCCEEDED(lines->Item(j, line.out())) && line ? textOf(line.get()) : QString();
    text = j == 0 ? s : text + QStringLiteral("\r\n") + s;
  }
  return text;
}
}  // namespace

CWinRecognizer::CWinRecognizer() {
  loadSettings();
  // The object is created just to see whether ink is installed and is released at once. Without
  // ink the table stays empty, so no stored language counts as known.
  const bool inkInstalled = static_cast<bool>(createInkObject<IInkRecognizers>(CLSID_InkRecognizers, IID_IInkRecognizers));
  if (inkInstalled && m_languages.isEmpty()) buildLanguageTable();
  bool known = false;
  for (int lcid : m_languages) known = known || lcid == m_langId;
  // The settings must be loaded and the table built before this check. A stored 0x411 with only
  // 0x409 in the table is replaced here.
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

bool CWinRecognizer::saveSettings() const { return saveHandwritingSettings({m_langId, m_bEnabled}); }

com::ComPtr<IInkRecognizer> CWinRecognizer::createDefaultRecognizer(int lcid) {
  try {
    com::ComPtr<IInkRecognizer> recognizer;
    auto recognizers = createInkObject<IInkRecognizers>(CLSID_InkRecognizers, IID_IInkRecognizers);
    if (!recognizers) return recognizer;
    // A null pointer is the failure signal for callers, so nothing is kept from a failed call.
    if (FAILED(recognizers->GetDefaultRecognizer(lcid, recognizer.out()))) recognizer.reset();
    return recognizer;
  } catch (const std::exception&) {
    return com::ComPtr<IInkRecognizer>();
  }
}

// Runs anew for each recognition, so a changed m_langId or an uninstalled recognizer takes effect
// at the next call.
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
  // Cleared before anything can fail, so strokesRead cannot answer with strokes of an earlier
  // recognition.
  m_strokesRead.clear();
  if (!prepareRecognition()) return candidates;
  try {
    // The return value is not needed: candidates is filled as the alternates are read, so an early
    // stop keeps those already found.
    recognizeStrokes(strokes, candidates);
  } catch (const std::exception&) {
    // A failing ink call stops here: the candidates gathered so far are the answer.
  }
  while (m_strokesRead.size() > candidates.size()) m_strokesRead.removeLast();
  return candidates;
}

bool CWinRecognizer::strokesRead(int candidate, QVector<int>* strokes) const {
  // On refusal the caller's vector is left untouched.
  if (!strokes || candidate < 0 || candidate >= m_strokesRead.size()) return false;
  *strokes = m_strokesRead[candidate];
  return true;
}

// The host's strokes the alternate reads; all of them when the ink cannot say.
QVector<int> CWinRecognizer::strokesOf(IInkRecognitionAlternate* alternate, const QVector<int>& strokeOfInk) const {
  com::ComPtr<IInkStrokes> read;
  LONG count = 0;
  if (FAILED(alternate->get_Strokes(read.out())) || !read || FAILED(read->get_Count(&count))) return strokeOfInk;
  QVector<int> strokes;
  for (LONG i = 0; i < count; ++i) {
    com::ComPtr<IInkStrokeDisp> stroke;
    LONG id = 0;
    if (FAILED(read->Item(i, stroke.out())) || !stroke || FAILED(stroke->get_ID(&id))) return strokeOfInk;
    // Ink stroke identifiers count from 1 in order of creation. If the host's strokes 1 and 3 went
    // into the ink, strokeOfInk is {1, 3} and identifier 2 means host stroke 3. An identifier
    // outside that range cannot be mapped, so all strokes are reported.
    if (id < 1 || id > strokeOfInk.size()) return strokeOfInk;
    strokes.append(strokeOfInk[id - 1]);
  }
  std::sort(strokes.begin(), strokes.end());
  return strokes;
}

bool CWinRecognizer::recognizeStrokes(const QList<QVector<QPointF>>& strokes, QStringList& candidates) {
  com::ComPtr<IInkDisp> ink;
  if (FAILED(m_pInkCollector->get_Ink(ink.out())) || !ink) return false;
  QVector<int> strokeOfInk;  // the host's index of each stroke put into the ink
  for (int s = 0; s < strokes.size(); ++s) {
    // Skipped strokes get no ink identifier, so they must not enter strokeOfInk either, or the
    // later identifiers would point to the wrong host strokes.
    if (finitePoints(strokes[s]).isEmpty()) continue;
    com::Variant packets;
    if (!makePacketData(strokes[s], packets)) return false;
    com::ComPtr<IInkStrokeDisp> stroke;
    if (FAILED(ink->CreateStroke(packets, com::Variant(), stroke.out())) || !stroke) return false;
    strokeOfInk.append(s);
  }
  com::ComPtr<IInkStrokes> inkStrokes;
  if (FAILED(ink->get_Strokes(inkStrokes.out())) || FAILED(m_pRecognizerContext->putref_Strokes(inkStrokes.get()))) {
    return false;
  }
  InkRecognitionStatus status = IRS_NoError;
  com::ComPtr<IInkRecognitionResult> result;
  // The call can succeed and still report a recognition problem through status, so both are
  // checked.
  if (FAILED(m_pRecognizerContext->Recognize(&status, result.out())) || status != IRS_NoError || !result) return false;
  com::ComPtr<IInkRecognitionAlternates> alternates;
  // Start 0 with length -1 selects the whole recognised text.
  if (FAILED(result->AlternatesFromSelection(0, -1, kMaxCandidates, alternates.out())) || !alternates) return false;
  LONG count = 0;
  if (FAILED(alternates->get_Count(&count))) return false;
  for (LONG i = 0; i < count; ++i) {
    com::ComPtr<IInkRecognitionAlternate> alternate;
    if (FAILED(alternates->Item(i, alternate.out())) || !alternate) continue;
    const QString text = joinedLines(alternate.get());
    if (text.isEmpty()) continue;
    // Appended before the text, so an exception between the two leaves one stroke list too many,
    // which recognize trims.
    m_strokesRead.append(strokesOf(alternate.get(), strokeOfInk));
    candidates.append(text);
  }
  return true;
}
