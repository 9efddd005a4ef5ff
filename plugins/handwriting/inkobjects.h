#pragma once
// Creating the ink objects and handing strokes to them.
#include <QPointF>
#include <QVector>

#include "com/unknown.h"
#include "com/variant.h"
#include "ink/ink_objects.h"

// Creates an ink class in process: the object, put into its running state, asked for iid. Null when any
// step fails.
template <class T>
com::ComPtr<T> createInkObject(REFCLSID clsid, REFIID iid) {
  com::ComPtr<IUnknown> object;
  com::ComPtr<T> result;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, object.outVoid()))) return result;
  if (FAILED(OleRun(object.get()))) return result;
  if (FAILED(object.query(iid, result))) result.reset();
  return result;
}

// The points whose coordinates are both numbers, neither infinite nor NaN: the others have no place
// on the page to stand for.
QVector<QPointF> finitePoints(const QVector<QPointF>& points);

// The packet data of a stroke: an array of 32-bit integers holding x and y of each of its finite
// points, truncated toward zero (values beyond the 32-bit range are held at its ends). False when the
// array cannot be made.
bool makePacketData(const QVector<QPointF>& stroke, com::Variant& packets);
