#include "xmlparser.h"

#include <QDomElement>
#include <QFile>
#include <QTextStream>
#include <QXmlStreamReader>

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
constexpr qint64 kMaxFileBytes = 64 * 1024;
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
  QFile file(m_fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    m_document.appendChild(m_document.createElement(QStringLiteral("xml")));
    return;
  }
  const QByteArray content = file.read(kMaxFileBytes + 1);
  file.close();
  const bool parsed = content.size() <= kMaxFileBytes && withinLimits(content) && m_document.setContent(content, false);
  // What the parser built before the error is kept; a fresh root follows it.
  if (!parsed) m_document.appendChild(m_document.createElement(QStringLiteral("xml")));
}

CXMLParser::~CXMLParser() = default;

QString CXMLParser::get(const QString& section, const QString& param) const {
  const QDomNode root = m_document.firstChild();
  for (QDomNode s = root.firstChild(); !s.isNull(); s = s.nextSibling()) {
    if (!s.isElement() || s.toElement().tagName() != section) continue;
    const QDomElement value = firstElementNamed(s, param);
    if (!value.isNull()) return value.text();
  }
  return QString();
}

void CXMLParser::set(const QString& section, const QString& param, const QString& value) {
  const QDomNode root = m_document.firstChild();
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

void CXMLParser::update() {
  QFile file(m_fileName);
  if (m_fileName.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  QTextStream stream(&file);
  m_document.firstChild().save(stream, 0);
  stream.flush();
  file.close();
}
