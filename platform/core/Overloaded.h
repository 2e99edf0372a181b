#pragma once

namespace quorin::core {

// Builds one visitor out of several lambdas, for std::visit over a variant.
template<typename... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template<typename... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace quorin::core
