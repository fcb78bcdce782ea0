#pragma once
// The pictures a fresh installation shows, drawn for this project: the seven scenes of the
// reward story "Die kleine Maus" (a mouse's trip from home and back), the empty frame of a
// picture not yet collected, the "all collected" picture, the loading picture and the homework
// picture. Story pictures and frames are square, because the reward view shows them in a square
// image list; none of them has a pure black pixel, because that list takes black as its mask.
#include <QImage>

namespace content {

constexpr int kStoryPictures = 7;
constexpr int kPictureSide = 480;  // story pictures, empty frame, "all collected"
constexpr int kEmblemSide = 300;   // loading and homework pictures

// Scene n of the story, 1 to kStoryPictures.
QImage StoryPicture(int n);
QImage EmptyPicture();
QImage AllCollectedPicture();
QImage LoadingPicture();
QImage HomeworkPicture();

} // namespace content
