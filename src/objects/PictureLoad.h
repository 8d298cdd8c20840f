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

// The picture file of a stored path read in the format its extension names (content detection
// off, so that a file named for another format fails), else read as a BMP, and drawn onto a white
// picture of its size (transparent parts become white). Throws std::runtime_error with the first
// reader's message when neither reads it; ".wmf" and ".emf" have no reader here.
QImage ReadPictureFile(const QString &path);

// The picture of the full path 'FileName': the cached one; else the picture library's row whose
// Directory (the folder with its trailing separator) and FileName match the path's without regard
// to case; else the file as ReadPictureFile reads it. A picture read from the library or the file
// is cached. Throws std::runtime_error with the reader's message when none can be read.
QImage LoadControlPicture(const TPictureSources &sources, const QString &FileName);

// Loads the picture of 'FileName' into slot 'Index' of 'image' with 'TransparentColor' (clNone:
// none): the cached one, else the library's, else the file's. A file that does not read is copied
// beside itself under each of ".png", ".bmp", ".jpg", ".jpeg", ".gif", ".wmf", ".emf" (its own
// extension skipped, a file already there not overwritten) and the first copy that reads wins; the
// copies stay. A missing file is looked for under the same extensions. When none reads, 'report'
// hears "Hiba a kép beolvasásakor. " + FileName + "  " + the message, and the slot gets a white
// placeholder without transparent colour that shows the name and the message: 'Width' wide (below
// 1: the name's text width + 4) and 'Height' high (below 1: 100). Should giving the picture to the
// object fail, the object reads the file itself. What the slot got is cached under 'FileName', the
// placeholder too, so that a picture that cannot be read is not tried again in this run; a picture
// the object read itself is not. Never throws.
void LoadPictureFile(const TPictureSources &sources, TBlinkImage &image, const QString &FileName, int Width,
                     int Height, int Index, TColor TransparentColor,
                     const std::function<void(const QString &)> &report);

// The placeholder of a picture that could not be read.
QImage PicturePlaceholder(const QString &name, const QString &message, int width, int height);

} // namespace tarvindo
