// The pictures of the map objects (page control tabs, buttons, picture objects), named by the
// full paths their rows store: read once per run into the picture cache, from the project's
// picture library (table Picture) when it holds them, else from the file.
//
// Stored paths were written on a desktop whose paths use "\" and ignore letter case: a path is
// opened with "/" in place of "\", and where it does not exist as written, its folders and its
// file name are matched without regard to case. The cache and the library keep the paths as
// stored.
#pragma once

#include "AbrakColors.h"
#include "PictureList.h"

#include <QImage>
#include <QString>

#include <functional>

namespace tarvindo {

class TBlinkImage;
class TConnection;

// Where the pictures come from.
struct TPictureSources {
  // The pictures read in this run, by their stored path.
  TPictureList &PictureList;
  // The project, whose table Picture is the picture library; nullptr: no library.
  TConnection *Project = nullptr;
};

// The file a stored path names here: "\" read as "/", and, when that path does not exist, each
// folder and the file name matched without regard to case (the first match in name order). The
// path with "/" alone when nothing matches.
QString LocalFilePath(const QString &stored);

// The picture of the full path 'FileName': the cached one; else the picture library's row whose
// Directory (the folder with its trailing separator) and FileName match the path's without regard
// to case; else the file, drawn onto a white picture of its size. A picture read from the library
// or the file is cached. Throws std::runtime_error with the reader's message when none can be read.
QImage LoadControlPicture(const TPictureSources &sources, const QString &FileName);

// Loads the picture of 'FileName' (as LoadControlPicture finds it) into slot 'Index' of 'image'
// with 'TransparentColor' (clNone: none). When it cannot be read, 'report' hears
// "Hiba a kép beolvasásakor. " + FileName + "  " + the message, and the slot gets a white
// placeholder without transparent colour that shows the name and the message: 'Width' wide
// (below 1: the name's text width + 4) and 'Height' high (below 1: 100). Never throws.
void LoadPictureFile(const TPictureSources &sources, TBlinkImage &image, const QString &FileName, int Width,
                     int Height, int Index, TColor TransparentColor,
                     const std::function<void(const QString &)> &report);

// The placeholder of a picture that could not be read.
QImage PicturePlaceholder(const QString &name, const QString &message, int width, int height);

} // namespace tarvindo
