// A search whose results cannot be written (a full disk, a results name that
// cannot be replaced) is never answered as empty: it is tried again, about
// once a RetryPause(), for as long as it is asked for.
#pragma once

#include <string>

// Runs the search (RunServerSearch) until it is answered, and is then true.
// False when its criteria file is gone, or another file has taken its name
// (a newer search), before the search could be answered. Each failed try
// logs one line; the tries after the first log nothing else, since they
// would only repeat the first one's lines.
bool RunServerSearchUntilAnswered(const std::string& fileCriteria, const std::string& fileOutput,
                                  const std::string& fileConfirm);
