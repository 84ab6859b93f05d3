#pragma once
// The editor control: the document, its view and the devices, as one widget on the main
// window. Members keep the names, argument orders and result codes the windows rely on.

#include <QWidget>
#include <cstdint>

namespace ui {

// Result codes of the document operations.
constexpr int32_t kEditorOk = 0;
constexpr int32_t kEditorUnsupportedFormat = static_cast<int32_t>(0x80040304);
constexpr int32_t kEditorCannotOpen = static_cast<int32_t>(0x80040309);
constexpr int32_t kEditorFailed = static_cast<int32_t>(0x80004005);
constexpr int32_t RPC_E_DISCONNECTED = static_cast<int32_t>(0x80010108);

class AudioEditor2 : public QWidget {
  Q_OBJECT
 public:
  explicit AudioEditor2(QWidget* parent = nullptr);
  ~AudioEditor2() override;

  // Document
  int32_t OpenFile(const QString& path);
  int32_t NewDocument(int32_t sampleRate, int32_t channels);
  int32_t CloseFile();
  int32_t SaveFile(const QString& path, bool selectionOnly, int32_t fileType = -1);
  int32_t Stop();

  int32_t TotalSamples() const { return totalSamples_; }

 private:
  int32_t totalSamples_ = 0;
  int32_t sampleRate_ = 44100;
  int32_t channels_ = 2;
  bool hasDocument_ = false;
};

}  // namespace ui
