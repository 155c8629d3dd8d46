#pragma once

#include <QByteArrayView>

class QXmlStreamReader;

/// Steps onto the root element, as a first `readNextStartElement` does; false when there is none. Throws EBadData for
/// a document that declares entities: one of a few kilobytes, named thousands of times, fills the memory.
bool ReadRootElement(QXmlStreamReader& xml);

/// Throws EBadData for a document that gives one element thousands of attributes, before Qt's reader, which compares
/// each with every earlier one, would take minutes over it.
void CheckAttributeCounts(QByteArrayView document);
