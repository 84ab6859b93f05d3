#pragma once
// A long document for the window tests that costs no writing.
#include <gtest/gtest.h>

#include <QDataStream>
#include <QFile>
#include <QString>

// A mono 16-bit WAV file of `frames` samples of silence; the samples are a hole in the file,
// so that a long document costs no writing.
inline void WriteSilentWav(const QString& path, quint32 frames, quint32 rate) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  QDataStream out(&f);
  out.setByteOrder(QDataStream::LittleEndian);
  const quint32 data = frames * 2;
  out.writeRawData("RIFF", 4);
  out << quint32(36 + data);
  out.writeRawData("WAVEfmt ", 8);
  out << quint32(16) << quint16(1) << quint16(1) << rate << quint32(rate * 2) << quint16(2) << quint16(16);
  out.writeRawData("data", 4);
  out << data;
  ASSERT_TRUE(f.resize(44 + data));
}
