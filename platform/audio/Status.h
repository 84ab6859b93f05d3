#pragma once
// Result codes of the engine. 0 is success; failures are negative 32-bit codes in the
// HRESULT style the windows compare against.

#include <cstdint>

namespace audio {

using Status = int32_t;

constexpr Status kOk = 0;
constexpr Status kUnsupportedFormat = static_cast<Status>(0x80040304);  // no decoder for this file
constexpr Status kCannotOpen = static_cast<Status>(0x80040309);         // unsupported, locked or protected
constexpr Status kDisconnected = static_cast<Status>(0x80010108);       // the sound server went away
constexpr Status kFailed = static_cast<Status>(0x80004005);
constexpr Status kInvalidArg = static_cast<Status>(0x80070057);
constexpr Status kAccessDenied = static_cast<Status>(0x80070005);
constexpr Status kOutOfMemory = static_cast<Status>(0x8007000E);
constexpr Status kSourceChanged = static_cast<Status>(0x80070020);  // the file read in place was rewritten
constexpr Status kReadFault = static_cast<Status>(0x8007001E);      // samples (of the file read in place) could not be read
constexpr Status kWorkFileName = static_cast<Status>(0x800700B7);   // the name is one of the editor's work files
constexpr Status kWriteProtected = static_cast<Status>(0x80070013);  // the file is read-only
constexpr Status kDiskFull = static_cast<Status>(0x80070070);
constexpr Status kUntrustedLink = static_cast<Status>(0x80070781);  // another user's link in a shared folder
constexpr Status kFileTooLarge = static_cast<Status>(0x800700DF);  // more than the format's header can describe
constexpr Status kFileNotFound = static_cast<Status>(0x80070002);
constexpr Status kIsFolder = static_cast<Status>(0x8007010B);  // the name given for a file is a folder
constexpr Status kBusy = static_cast<Status>(0x800700AA);       // another long call is running
constexpr Status kCancelled = static_cast<Status>(0x800704C7);  // stopped by Stop()

inline bool Succeeded(Status s) { return s >= 0; }

}  // namespace audio
