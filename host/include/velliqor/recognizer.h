#pragma once
// Handwriting recognizers and input-method recognizers, and their managers.
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVector>
#include <boost/shared_ptr.hpp>

class QWidget;

class CRecognizer {
public:
  virtual ~CRecognizer();
  // Candidate texts for the strokes (one point vector per stroke), best first.
  virtual QStringList recognize(const QList<QVector<QPointF>>& strokes) = 0;
  virtual QString getName() const = 0;
  virtual QStringList getLanguages() const = 0;
  virtual QString getCurrentLanguage() const = 0;
  virtual bool setLanguage(const QString& language) = 0;
  virtual bool hasConfigDialog() const;
  virtual void showConfigDialog(QWidget* parent);
};

// What a recognizer may offer besides its candidates: which of the strokes it was given each candidate
// of its last recognize() reads. Converting to a candidate replaces only those strokes; ink it leaves
// unread (a scribble among lines, stray marks elsewhere) stays on the page. A recognizer without this
// reads all of the strokes.
class CRecognizedStrokes {
public:
  virtual ~CRecognizedStrokes();
  // Indices into the strokes of the last recognize(), ascending; false for a candidate it does not know.
  virtual bool strokesRead(int candidate, QVector<int>* strokes) const = 0;
};

class CImeRecognizer {
public:
  virtual ~CImeRecognizer();
  virtual QString getName() const = 0;
  // Whether the recognizer keeps the input method's own panel open.
  virtual bool usesInputPanel() const = 0;
  // Passes the host's input mode (a 32-bit code) on to the recognizer.
  virtual void setInputMode(int mode) = 0;
  virtual bool hasConfigDialog() const;
  virtual void showConfigDialog(QWidget* parent);
};

// One manager template for both kinds: it owns what is registered; the last one registered is
// the active one.
template <typename Recognizer>
class CRecognizerManagerT {
public:
  // Keeps the recognizer alive and makes it active; answers the pointer to unregister with.
  Recognizer* registerRecognizer(const boost::shared_ptr<Recognizer>& recognizer) {
    if (!recognizer) return nullptr;
    recognizers_.append(recognizer);
    return recognizer.get();
  }
  // Hands ownership back (empty when unknown); the previous registration becomes active.
  boost::shared_ptr<Recognizer> unregisterRecognizer(Recognizer* recognizer) {
    for (int i = 0; i < recognizers_.size(); ++i) {
      if (recognizers_[i].get() == recognizer) return recognizers_.takeAt(i);
    }
    return boost::shared_ptr<Recognizer>();
  }
  Recognizer* getActiveRecognizer() const { return recognizers_.isEmpty() ? nullptr : recognizers_.last().get(); }
  QList<Recognizer*> recognizers() const {
    QList<Recognizer*> list;
    for (const auto& r : recognizers_) list.append(r.get());
    return list;
  }
  void clear() { recognizers_.clear(); }

private:
  QList<boost::shared_ptr<Recognizer>> recognizers_;
};

class CRecognizerManager : public CRecognizerManagerT<CRecognizer> {};
class CImeRecognizerManager : public CRecognizerManagerT<CImeRecognizer> {};

// The host's own recognizers, active until a plug-in replaces them.
boost::shared_ptr<CRecognizer> makeHostRecognizer();
boost::shared_ptr<CImeRecognizer> makeHostImeRecognizer();
// Whether the recognizer is the host's own, which knows no handwriting.
bool isHostRecognizer(const CRecognizer* recognizer);
