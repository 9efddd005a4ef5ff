#pragma once
// A small XML settings file: sections below the root, each holding parameters with a text value.
//
//   <xml>
//   <settings>
//   <digit>3</digit>
//   </settings>
//   </xml>
//
// The document's first node is taken as the root whatever its name. Reading a missing, unreadable or
// malformed file leaves an "xml" root to add to; changes reach the file only through update().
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
  // Writes the root (and everything below it) to the file; silently nothing when it cannot be opened.
  void update();

  QDomNode setSection(QDomNode parent, const QString& name) const;
  void setParamAndValue(QDomNode section, const QString& param, const QString& value, const QDomNode& old);

private:
  QDomDocument m_document;
  QString m_fileName;
};
