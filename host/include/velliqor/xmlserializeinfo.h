#pragma once
// What a page type gets when the host writes a document: where the document goes and in which
// format version, so that it can store files of its own beside it.
#include <QString>

class CXMLSerializeInfo {
public:
  CXMLSerializeInfo(const QString& documentPath = QString(), int formatVersion = 1)
      : documentPath_(documentPath), formatVersion_(formatVersion) {}
  QString documentPath() const { return documentPath_; }
  int formatVersion() const { return formatVersion_; }

private:
  QString documentPath_;
  int formatVersion_;
};
