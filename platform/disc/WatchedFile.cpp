#include "platform/disc/WatchedFile.h"

#include <cstdlib>
#include <new>

#include "platform/disc/FileStamp.h"

namespace disc {

void ReadWatch::Fail(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (failed_.empty()) failed_ = path;
}

std::string ReadWatch::Failed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return failed_;
}

namespace {

// libisofs's stream object. Its header hides the struct from C++ (a member is named
// "class") and asks for a copy of the same layout; libisofs frees it with free().
struct StreamObject {
  IsoStreamIface* iface;
  int refcount;
  void* data;
};

struct Watched {
  IsoStream* plain = nullptr;  // libisofs's own stream of the file, one reference ours
  std::string path;
  FileStamp stamp;  // the file when it was put in the tree
  std::shared_ptr<ReadWatch> watch;
  off_t size = 0;
  int64_t read = 0;  // since the last open
};

Watched& Of(IsoStream* s) { return *static_cast<Watched*>(reinterpret_cast<StreamObject*>(s)->data); }

int Open(IsoStream* s) {
  Watched& w = Of(s);
  w.read = 0;
  w.size = iso_stream_get_size(w.plain);
  const int r = iso_stream_open(w.plain);
  // 2 and 3: the file is larger or smaller than when it was put in the tree.
  if (r < 0 || r > 1) w.watch->Fail(w.path);
  return r;
}

int Close(IsoStream* s) {
  Watched& w = Of(s);
  // What libisofs read is only what was put in the tree if the file stayed that file.
  if (StampOf(w.path) != w.stamp) w.watch->Fail(w.path);
  return iso_stream_close(w.plain);
}

off_t Size(IsoStream* s) { return iso_stream_get_size(Of(s).plain); }

int Read(IsoStream* s, void* buf, size_t count) {
  Watched& w = Of(s);
  const int n = iso_stream_read(w.plain, buf, count);
  if (n > 0) w.read += n;
  // An end before the size, or a read error: libisofs fills the rest with zeros.
  if (n < 0 || (n == 0 && count > 0 && w.read < w.size)) w.watch->Fail(w.path);
  if (w.watch->onRead) w.watch->onRead(w.path, w.read);
  return n;
}

int Repeatable(IsoStream* s) { return iso_stream_is_repeatable(Of(s).plain); }

void Id(IsoStream* s, unsigned int* fs, dev_t* dev, ino_t* ino) { iso_stream_get_id(Of(s).plain, fs, dev, ino); }

void Free(IsoStream* s) {
  Watched* w = &Of(s);
  iso_stream_unref(w->plain);
  delete w;
}

int UpdateSize(IsoStream* s) { return iso_stream_update_size(Of(s).plain); }

// The stream it reads: libisofs names a file in its messages by the end of such a chain.
IsoStream* Input(IsoStream* s, int) { return Of(s).plain; }

// Version 2: no comparison of its own, so libisofs compares watched streams by the file's
// identity and size like its own (one file put in twice is written once).
IsoStreamIface g_watchedClass = {2, {'u', 's', 'e', 'r'}, Open, Close, Size, Read, Repeatable, Id, Free, UpdateSize,
                                 Input, nullptr, nullptr};

}  // namespace

int AddWatchedFile(IsoImage* image, IsoDir* dir, const std::string& name, const std::string& path,
                   const std::shared_ptr<ReadWatch>& watch) {
  // libisofs's node gives the file's attributes and its plain stream; the node that stays in
  // the tree reads through the watched one.
  IsoNode* node = nullptr;
  const int added = iso_tree_add_new_node(image, dir, name.c_str(), path.c_str(), &node);
  if (added < 0 || iso_node_get_type(node) != LIBISO_FILE) return added;
  auto* w = new (std::nothrow) Watched;
  auto* object = static_cast<StreamObject*>(std::calloc(1, sizeof(StreamObject)));
  if (!w || !object) {
    delete w;
    std::free(object);
    return ISO_OUT_OF_MEM;
  }
  w->plain = iso_file_get_stream(reinterpret_cast<IsoFile*>(node));
  iso_stream_ref(w->plain);
  w->path = path;
  w->stamp = StampOf(path);
  w->watch = watch;
  object->iface = &g_watchedClass;
  object->refcount = 1;
  object->data = w;
  auto* stream = reinterpret_cast<IsoStream*>(object);

  const mode_t mode = iso_node_get_permissions(node);
  const uid_t uid = iso_node_get_uid(node);
  const gid_t gid = iso_node_get_gid(node);
  const time_t atime = iso_node_get_atime(node), mtime = iso_node_get_mtime(node), ctime = iso_node_get_ctime(node);
  const int hidden = iso_node_get_hidden(node);
  iso_node_remove(node);
  IsoFile* file = nullptr;
  const int r = iso_image_add_new_file(image, dir, name.c_str(), stream, &file);  // takes the reference
  if (r < 0) {
    iso_stream_unref(stream);
    return r;
  }
  auto* n = reinterpret_cast<IsoNode*>(file);
  iso_node_set_permissions(n, mode);
  iso_node_set_uid(n, uid);
  iso_node_set_gid(n, gid);
  iso_node_set_atime(n, atime);
  iso_node_set_mtime(n, mtime);
  iso_node_set_ctime(n, ctime);
  iso_node_set_hidden(n, hidden);
  return r;
}

}  // namespace disc
