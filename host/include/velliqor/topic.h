#pragma once
// A topic: a named sequence of pages. Page types derive from it and answer its questions.
#include <QIcon>
#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

class CPaper;
class QPainter;

class CTopic {
public:
  explicit CTopic(const QString& name);
  virtual ~CTopic();
  CTopic(const CTopic&) = delete;
  CTopic& operator=(const CTopic&) = delete;

  qint64 getID() const { return id_; }
  QString getName() const { return name_; }
  void setName(const QString& name) { name_ = name; }
  QIcon getIcon() const { return icon_; }
  void setIcon(const QIcon& icon) { icon_ = icon; }

  // A new empty page at the end; null when the topic takes no more pages.
  CPaper* appendNewPaper();
  int getPaperCount() const { return static_cast<int>(papers_.size()); }
  CPaper* getPaperAt(int index) const;
  CPaper* findPaper(qint64 paperId) const;
  int getPaperIndex(qint64 paperId) const;
  // Copies page index (properties and components) to the end of target; null when this topic does
  // not allow the copy, the target takes no page or the index is out of range.
  CPaper* copyPaper(int index, CTopic* target);

  virtual QString typeName() const;
  // Paints the page background (its "backgroundbrush", white by default).
  virtual void drawBackground(QPainter* painter, const QRectF& rect, CPaper* paper, bool onScreen);

  // The workspace calls these when the topic becomes current and when another one does.
  virtual void selectTopic(CTopic* previous);
  virtual void leaveTopic();
  virtual bool doCapture();

  virtual bool isTopicAppendAble() const;
  virtual bool isPaperCopyAllowed() const;
  virtual bool isTopMost() const;
  virtual bool canMovePaper() const;
  virtual bool isPaperDeleteAllowed() const;
  virtual bool isTopicPrintAble() const;
  virtual bool supportsCopyToWhiteboard() const;
  virtual bool supportsExporting() const;
  virtual bool supportsPrinting() const;

private:
  qint64 id_;
  QString name_;
  QIcon icon_;
  std::vector<std::unique_ptr<CPaper>> papers_;
};
