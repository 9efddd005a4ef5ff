#pragma once
// A small XML settings file: sections below the root, each holding parameters with a text value.
//
//   <xml>
//   <settings>
//   <digit>3</digit>
//   </settings>
//   </xml>
//
// The document element is the root whatever its name; a declaration, comments or processing instructions
// may stand before it and are written back as they were. Reading a missing, unreadable or malformed file
// leaves an "xml" root to add to; changes reach the file only through update(). A path that is not a
// regular file (a pipe, a device, a folder) is neither read nor written.
#include <QDomDocument>
#include <QDomNode>
#include <QString>

class CXMLParser {
public:
  explicit CXMLParser(const QString& fileName);
  ~CXMLParser();
  CXMLParser(const CXMLParser&) = delete;
  CXMLParser& operator=(const CXMLParser&) = delete;

  // The text of the first param found in any section of that name; a null string when none is.
  QString get(const QString& section, const QString& param) const;
  // Changes param in the first section of that name, adding the section or the parameter when missing.
  void set(const QString& section, const QString& param, const QString& value);
  // Writes the whole document to a new file beside the old one and puts it in its place, so that the old
  // file stays whole when anything fails; what writers killed midway left beside it goes. False when
  // nothing was written.
  bool update();

  QDomNode setSection(QDomNode parent, const QString& name) const;
  void setParamAndValue(QDomNode section, const QString& param, const QString& value, const QDomNode& old);

private:
  QDomNode root() const { return m_document.documentElement(); }

  QDomDocument m_document;
  QString m_fileName;
};
