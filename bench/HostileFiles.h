#pragma once
// Files made to cost a decoder more than their size suggests, for the
// converter benchmark: each must cost no more time or memory than converting
// the largest legal picture of its kind (5000 x 5000), and be refused.

#include <QImage>
#include <QString>

#include <string>
#include <vector>

namespace bench {

struct HostileFile {
    std::string name;  // what it is
    QString path;
    std::string kind;  // the 5000 x 5000 picture of its kind: "png", "gif", ...
};

// Writes the hostile files into folder (which holds photo.png, .jpg, .bmp and
// .gif, the 5000 x 5000 pictures, some of which are cut).
void Make_Hostile_Files(const QString& folder);
// The hostile files that Make_Hostile_Files wrote into folder.
std::vector<HostileFile> Hostile_Files(const QString& folder);

// A 5000 x 5000 GIF of the photo, with a 256-colour palette, written by giflib.
void Save_Gif(const QImage& photo, const QString& path);

// Time and peak resident memory of one run of a program, its exit status.
struct Measured {
    double seconds = 0;
    double peakMiB = 0;
    int status = 0;
};
Measured Run_Measured(const QString& program, const QStringList& arguments);

}  // namespace bench
