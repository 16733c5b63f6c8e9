// The main search's record.
#include "position/position.h"
#include "search/search_record.h"

namespace varno {

SearchRecord mainSearch = [] {
    SearchRecord s{};
    s.pos = &position;
    s.options = DEFAULT_ROOT_OPTIONS;
    return s;
}();

}  // namespace varno
