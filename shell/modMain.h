#pragma once
// The program's start procedure.

#include <QString>
#include <QStringList>

// The command line as one text: the arguments after the program's name, joined by blanks.
QString CommandLineText(const QStringList& arguments);

// The path the command line names: when it begins with a double quote, its first and last
// characters are removed; nothing else is changed.
QString CommandLinePath(const QString& commandLine);

enum class MainResult { RunEventLoop, EndProcess };

// Starts the program: single instance, CD-writer check, splash, main window, command-line
// file. commandLine is the whole argument text.
MainResult Main(const QString& commandLine);
