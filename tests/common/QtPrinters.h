#pragma once
// How GoogleTest prints Qt's strings in a failed check: as quoted text, not as bytes. Every
// test program that links Qt has this header included ahead of its sources (tests/CMakeLists.txt);
// GoogleTest finds these by argument-dependent lookup, so they live in Qt's (the global)
// namespace.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <ostream>

void PrintTo(const QString& s, std::ostream* os);
void PrintTo(const QStringList& list, std::ostream* os);
void PrintTo(const QByteArray& bytes, std::ostream* os);
