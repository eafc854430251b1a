#pragma once
// Answers the program's boxes or its file dialog through their seams for as long as it lives,
// then puts back the real box or dialog. An empty answerer stands for the real one.

#include "FileDialog.h"
#include "MessageBox.h"
#include "controls/FileNamePath.h"
#include "seams/WindowSeams.h"

#include <utility>

template <class TAnswerer, void (*Install)(TAnswerer)> class TScopedAnswerer {
public:
    explicit TScopedAnswerer(TAnswerer answerer = {}) { Install(std::move(answerer)); }
    ~TScopedAnswerer() { Install({}); }
    TScopedAnswerer(const TScopedAnswerer&) = delete;
    TScopedAnswerer& operator=(const TScopedAnswerer&) = delete;
};

using TBoxAnswerer = TScopedAnswerer<TMessageBoxAnswerer, &SetMessageBoxAnswerer>;
using TDialogAnswerer = TScopedAnswerer<TFileDialogAnswerer, &SetFileDialogAnswerer>;
