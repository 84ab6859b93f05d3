#include "platform/ui/AudioEditor2.h"

#include <QPainter>

namespace ui {

AudioEditor2::AudioEditor2(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("AudioEditor1"));
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::black);
  setPalette(p);
}

AudioEditor2::~AudioEditor2() = default;

int32_t AudioEditor2::OpenFile(const QString&) { return kEditorUnsupportedFormat; }

int32_t AudioEditor2::NewDocument(int32_t sampleRate, int32_t channels) {
  sampleRate_ = sampleRate;
  channels_ = channels;
  totalSamples_ = 0;
  hasDocument_ = true;
  return kEditorOk;
}

int32_t AudioEditor2::CloseFile() {
  totalSamples_ = 0;
  hasDocument_ = false;
  return kEditorOk;
}

int32_t AudioEditor2::SaveFile(const QString&, bool, int32_t) { return kEditorFailed; }

int32_t AudioEditor2::Stop() { return kEditorOk; }

}  // namespace ui
