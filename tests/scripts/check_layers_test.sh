#!/usr/bin/env bash
# scripts/check-layers over a small tree, one include at a time: which it lets through and which
# it refuses, with the rule it names. Relative paths are judged where they land.
set -euo pipefail
check="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/check-layers"
tree=$(mktemp -d "${TMPDIR:-/tmp}/sonvia-layers-XXXXXX")
trap 'rm -rf "$tree"' EXIT

# file | include line | what the refusal says, empty when it passes
cases=(
  'editing/frmX.cpp|#include "burning/FrmBurn.h"|editing/ may not use burning/'
  'editing/frmX.cpp|#include "../burning/FrmBurn.h"|editing/ may not use burning/'
  'editing/frmX.cpp|#include "./../burning/FrmBurn.h"|editing/ may not use burning/'
  'editing/sub/frmX.cpp|#include "../../burning/FrmBurn.h"|editing/ may not use burning/'
  'platform/ui/Knob.cpp|#include "../../shell/frmMain.h"|platform/ui/ may not use shell/'
  'platform/ui/Knob.cpp|#include <../../shell/frmMain.h>|platform/ui/ may not use shell/'
  'platform/audio/Mix.cpp|#include "../ui/Forms.h"|platform/audio/ may not use platform/ui/'
  'platform/audio/Mix.cpp|#include "../../platform/../editing/EffectTable.h"|platform/audio/ may not use editing/'
  'editing/frmX.cpp|#include "../../outside.h"|climbs out of the source tree'
  'platform/audio/Mix.cpp|#include <QString>|platform/audio/ never sees Qt'
  'platform/disc/Burn.hpp|#include "platform/ui/Forms.h"|platform/disc/ may not use platform/ui/'
  'documents/Save.c|#include "editing/EffectTable.h"|documents/ may not use editing/'
  'editing/frmX.cpp|#include "../documents/DocumentCommands.h"|'
  'editing/sub/frmX.cpp|#include "../EffectTable.h"|'
  'editing/frmX.cpp|#include "./EffectTable.h"|'
  'shell/frmMain.cpp|#include "../burning/FrmBurn.h"|'
  'platform/ui/Knob.cpp|#include "../audio/Engine.h"|'
  'platform/audio/Mix.cpp|#include "../os/Ending.h"|'
  'platform/audio/Mix.cpp|#include "../os/Settings.h"|platform/audio/ may not use platform/os/'
  'app/modShared.cpp|#include "../platform/os/Shell.h"|'
  'shell/frmSetup.cpp|  ui::Load<frmMain>().GetFormSettings();|the main window is reached through app::Frame()'
  'shell/frmAbout.cpp|  if (frmMain* m = ui::Loaded<frmMain>()) m->show();|the main window is reached through app::Frame()'
  'shell/modMain.cpp|  frmMain& main = ui::Load<frmMain>();|'
  'shell/frmMain_Startup.cpp|  ui::Loaded<frmMain>();|'
)

failed=0
for c in "${cases[@]}"; do
  IFS='|' read -r file line refusal <<<"$c"
  rm -rf "${tree:?}"/*
  for room in shell app documents editing transport burning controls restart platform/{audio,devices,disc,os,ui}; do
    mkdir -p "$tree/$room"
  done
  mkdir -p "$tree/$(dirname "$file")"
  printf '%s\n' "$line" >"$tree/$file"
  status=0
  out=$("$check" "$tree" 2>&1) || status=$?
  if [ -z "$refusal" ]; then
    if [ "$status" -ne 0 ]; then
      echo "FAIL: $file: $line was refused: $out"
      failed=1
    fi
  elif [ "$status" -eq 0 ]; then
    echo "FAIL: $file: $line passed; expected: $refusal"
    failed=1
  elif [[ "$out" != "$file:1:$line: $refusal" ]]; then
    echo "FAIL: $file: $line: said \"$out\"; expected \"$file:1:$line: $refusal\""
    failed=1
  fi
done

# The tree itself keeps its arrows.
if ! out=$("$check" 2>&1); then
  echo "FAIL: the source tree breaks its arrows:"
  echo "$out"
  failed=1
fi
exit $failed
