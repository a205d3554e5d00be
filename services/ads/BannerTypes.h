#pragma once

namespace ZBAds {

// Where a banner sits on screen; the numbers are the providers'.
enum class BannerPosition : int { TOP = 1, BOTTOM = 2 };

// The banner formats a provider may be asked for.
enum class BannerSize : int { REGULAR = 1, LARGE = 2, RECTANGULAR = 3, SMART = 4 };

}  // namespace ZBAds
