#include "xmlparser.h"

#include <QDomElement>
#include <QFile>
#include <QTextStream>
#include <QXmlStreamReader>
#include <string>

#include "winsys/regular_file.h"

namespace {

// The first element child of node named name (exact match), null when none is.
QDomElement firstElementNamed(const QDomNode& node, const QString& name) {
  for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
    if (child.isElement() && child.toElement().tagName() == name) return child.toElement();
  }
  return QDomElement();
}

// A settings file holds a few dozen bytes three levels deep. Anything far beyond that is not ours,
// and the DOM builder recurses once per level: such files count as unreadable.
constexpr std::size_t kMaxFileBytes = 64 * 1024;
constexpr int kMaxDepth = 64;

bool withinLimits(const QByteArray& content) {
  QXmlStreamReader reader(content);
  int depth = 0;
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::StartElement && ++depth > kMaxDepth) return false;
    if (token == QXmlStreamReader::EndElement) --depth;
  }
  return true;
}

}  // namespace

CXMLParser::CXMLParser(const QString& fileName) {
  if (fileName.isEmpty()) return;
  m_fileName = fileName;
  std::string content;
  const winsys::ReadResult read =
      winsys::readRegularFile(QFile::encodeName(m_fileName).toStdString(), kMaxFileBytes, content);
  const QByteArray bytes = QByteArray::fromStdString(content);
  if (read == winsys::ReadResult::Read && withinLimits(bytes)) m_document.setContent(bytes, false);
  // What the parser built before an error is kept when it got as far as a root; a document type or
  // comments of a file that broke off before it are not worth keeping.
  if (m_document.documentElement().isNull()) {
    m_document = QDomDocument();
    m_document.appendChild(m_document.createElement(QStringLiteral("xml")));
  }
}

CXMLParser::~CXMLParser() = default;

QString CXMLParser::get(const QString& section, const QString& param) const {
  const QDomNode root = this->root();
  for (QDomNode s = root.firstChild(); !s.isNull(); s = s.nextSibling()) {
    if (!s.isElement() || s.toElement().tagName() != section) continue;
    const QDomElement value = firstElementNamed(s, param);
    if (!value.isNull()) return value.text();
  }
  return QString();
}

void CXMLParser::set(const QString& section, const QString& param, const QString& value) {
  const QDomNode root = this->root();
  const QDomElement existing = firstElementNamed(root, section);
  if (!existing.isNull()) {
    setParamAndValue(existing, param, value, firstElementNamed(existing, param));
    return;
  }
  setParamAndValue(setSection(root, section), param, value, QDomNode());
}

QDomNode CXMLParser::setSection(QDomNode parent, const QString& name) const {
  QDomDocument maker;
  return parent.appendChild(maker.createElement(name));
}

void CXMLParser::setParamAndValue(QDomNode section, const QString& param, const QString& value, const QDomNode& old) {
  QDomDocument maker;
  QDomElement element = maker.createElement(param);
  element.appendChild(maker.createTextNode(value));
  if (old.isNull()) {
    section.appendChild(element);
  } else {
    section.replaceChild(element, old);
  }
}

bool CXMLParser::update() {
  if (m_fileName.isEmpty()) return false;
  // Put in its place, a new file would replace a pipe or a folder; written through, it would vanish
  // into a device.
  if (winsys::fileKind(QFile::encodeName(m_fileName).toStdString()) == winsys::FileKind::Other) return false;
  QByteArray text;
  QTextStream stream(&text);
  m_document.save(stream, 0);
  stream.flush();
  return stream.status() == QTextStream::Ok &&
         winsys::replaceRegularFile(QFile::encodeName(m_fileName).toStdString(), text.toStdString());
}
