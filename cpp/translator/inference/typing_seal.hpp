// What a typing of a whole container leaves behind: enough of the container's
// state to know that typing its features again would change nothing.
//
// A typed feature is typed again by recomputing its restrictions (from its
// function and the functions of the names its parameters read) and by giving
// its identifier arguments of unknown type the types of the features they
// name. When every feature calls VALUE or a scalar function of the library
// (see depends_by_parameters_alone), and has a known type, and no literal of
// its parameters holds a feature, and every name its parameters read is
// held, both come out as the typing left them for as long as the container
// holds the same features, each calling the same function with the same
// parameter objects (their types and array elements included), the same
// type and the same restrictions, and the library answers for the same
// function entries. The seal records exactly that, holding every object it
// compares so that no address is reused meanwhile.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "datamodel/expr_and_features/local_features.hpp"

namespace velmora::inference {

// Leaves the seal on a container whose features have just all been typed,
// when each of them is of the kind above; otherwise drops any seal.
void seal_typing(LocalFeatures& local_features);

// Cuts the seal of one container down to containers that hold some of its
// features (the same objects), each in time of the part's own size: a part
// gets the marks of the features it holds when every name they read is
// held by the part too, since typing them there reads only what typing them
// in the whole read. Whether the marks still stand is for typing_seal_holds
// to tell, on the part, as on any container.
class TypingSealCutter {
public:
    explicit TypingSealCutter(const LocalFeatures& whole);
    // Gives `part` its cut of the seal, or leaves it without one.
    void seal(LocalFeatures& part) const;

private:
    std::shared_ptr<const TypingSeal> seal_;
    // The place of each sealed feature's mark.
    std::unordered_map<const Feature*, size_t> marks_;
};

// Whether typing the named features of the container would change nothing:
// it carries a seal, everything the seal recorded stands as it was, and
// every name is held.
bool typing_seal_holds(const LocalFeatures& local_features, const std::vector<std::string>& feature_names);

}  // namespace velmora::inference
