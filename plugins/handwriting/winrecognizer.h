#pragma once
// The handwriting recognizer that hands the host's strokes to the system's ink recognizers. It also
// holds the recognition language with its table of languages and the plug-in's two settings.
#include <QList>
#include <QMap>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVector>

#include "com/unknown.h"
#include "ink/ink_objects.h"
#include "velliqor/recognizer.h"

class CWinRecognizer : public CRecognizer, public CRecognizedStrokes {
public:
  // Reads the settings file, builds the language table and chooses the language.
  CWinRecognizer();
  // Writes the settings file, or deletes it when m_bDeleteSettings is set.
  ~CWinRecognizer() override;
  CWinRecognizer(const CWinRecognizer&) = delete;
  CWinRecognizer& operator=(const CWinRecognizer&) = delete;

  // At most 9 candidate texts, best first; empty when the ink objects cannot recognise.
  QStringList recognize(const QList<QVector<QPointF>>& strokes) override;
  QString getName() const override;
  QStringList getLanguages() const override;
  QString getCurrentLanguage() const override;
  bool setLanguage(const QString& language) override;
  bool strokesRead(int candidate, QVector<int>* strokes) const override;

  // Chooses the recognition language from the host's user-interface language, else English.
  void selectLanguageFromUi();
  // The language identifier in use; 0 when none.
  int languageId() const { return m_langId; }
  // Writes the settings file now; false when it cannot be written.
  bool saveSettings() const;

  static com::ComPtr<IInkRecognizer> createDefaultRecognizer(int lcid);

  bool m_bEnabled = false;         // use this recognizer (settings)
  bool m_bDeleteSettings = false;  // at destruction delete the settings file instead of writing it

private:
  bool prepareRecognition();
  bool recognizeStrokes(const QList<QVector<QPointF>>& strokes, QStringList& candidates);
  QVector<int> strokesOf(IInkRecognitionAlternate* alternate, const QVector<int>& strokeOfInk) const;
  void buildLanguageTable();
  void loadSettings();

  com::ComPtr<IInkCollector> m_pInkCollector;
  com::ComPtr<IInkRecognizerContext> m_pRecognizerContext;
  QMap<QString, int> m_languages;  // host language key to language identifier
  int m_langId = 0;
  QList<QVector<int>> m_strokesRead;  // per candidate of the last recognition, the host's strokes it reads
};
