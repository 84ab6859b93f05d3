#pragma once
// Read leases on files the document is read from in place.
//
// While a lease is held, the kernel tells us when another process (or this one) opens the
// file for writing or truncates it, and holds that opener back for up to
// /proc/sys/fs/lease-break-time seconds. A watcher thread then has the SourceFile copy the
// samples it still needs into the work file, and lets the writer go on.
//
// The kernel grants a lease only on a local file of the user's own (or with CAP_LEASE) that no
// one has open for writing; network and FUSE file systems refuse it. Where no lease can be
// had, a change is still seen afterwards by the file's size and modification time.
//
// The kernel tells of a lease break by a signal: one realtime signal no one else in the
// process handles, whose handler only writes a byte into a pipe the watcher waits on, and
// which is directed at the watcher thread. The watcher also asks every leased file's state a
// few times a second, so a lost or merged signal only delays it.

#include <memory>

namespace audio {

class SourceFile;

// Takes a read lease on `fd` (opened read-only) for `file`; false when the kernel refuses
// one. Until Unguard, a break of the lease makes the watcher call file->KeepNeeded() and
// then release the lease.
bool GuardSource(int fd, const std::weak_ptr<SourceFile>& file);

// Forgets `fd` (before it is closed; closing it drops the lease).
void UnguardSource(int fd);

}  // namespace audio
