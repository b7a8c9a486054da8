// The contact sheet: every image of an archive as a thumbnail with its name.
#pragma once

#include "core/Picture.h"
#include "display/ImageList.h"

namespace velmar::dxg {

PictureData MakeContactSheet(const TPictureCollection& images);

}  // namespace velmar::dxg
