// How a bound operation's JSON arguments become C++ parameters and its
// result becomes JSON again. operations.cpp binds each operation with
// `bindOperation(name, &Function)`; the parameter types of the function pick the decoders.
//
//   std::string PickFolder(App& app, const std::string& title);
//   Operation op = bindOperation("PickFolder", &PickFolder);
//   op(app, Json::array({"Choose"}));    // -> "/home/a/out" (or "")
//
// Arguments come as a JSON array in the function's parameter order, exactly
// as many as it takes; null stands for a parameter's zero value (an empty
// text, list or map, false, 0). Anything else that does not fit throws
// "bad arguments for NAME: <why>".
//
// To bind a new parameter type, add an ArgCodec specialisation; to return
// a new type, give it a to_json(Json&, const T&) (or a ResultCodec).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/shell.h"
#include "internal/base/error.h"
#include "internal/pii/entity.h"

namespace ordavix::app {

class App;

// A bound operation: the page's arguments in, the result out; throws Error
// (whose message is the rejection text).
using Operation = std::function<Json(App&, const Json& args)>;

// Thrown by a decoder; the binding prefixes "argument N: ".
struct ArgMismatch {
  std::string why;
};

std::string jsonTypeName(const Json& j);

template <typename T>
struct ArgCodec;

template <>
struct ArgCodec<std::string> {
  static std::string decode(const Json& j) {
    if (j.is_null()) return {};
    if (!j.is_string()) throw ArgMismatch{"expected a string, got " + jsonTypeName(j)};
    return j.get<std::string>();
  }
};

template <>
struct ArgCodec<bool> {
  static bool decode(const Json& j) {
    if (j.is_null()) return false;
    if (!j.is_boolean()) throw ArgMismatch{"expected a boolean, got " + jsonTypeName(j)};
    return j.get<bool>();
  }
};

template <>
struct ArgCodec<int64_t> {
  static int64_t decode(const Json& j) {
    if (j.is_null()) return 0;
    if (j.is_number_integer()) return j.get<int64_t>();
    if (j.is_number_float()) {
      const double d = j.get<double>();
      if (d == static_cast<double>(static_cast<int64_t>(d))) return static_cast<int64_t>(d);
    }
    throw ArgMismatch{"expected an integer, got " + jsonTypeName(j)};
  }
};

template <>
struct ArgCodec<double> {
  static double decode(const Json& j) {
    if (j.is_null()) return 0;
    if (!j.is_number()) throw ArgMismatch{"expected a number, got " + jsonTypeName(j)};
    return j.get<double>();
  }
};

template <typename T>
struct ArgCodec<std::vector<T>> {
  static std::vector<T> decode(const Json& j) {
    if (j.is_null()) return {};
    if (!j.is_array()) throw ArgMismatch{"expected an array, got " + jsonTypeName(j)};
    std::vector<T> out;
    out.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      try {
        out.push_back(ArgCodec<T>::decode(j[i]));
      } catch (const ArgMismatch& m) {
        throw ArgMismatch{"item " + std::to_string(i) + ": " + m.why};
      }
    }
    return out;
  }
};

template <typename V, typename Compare>
struct ArgCodec<std::map<std::string, V, Compare>> {
  static std::map<std::string, V, Compare> decode(const Json& j) {
    if (j.is_null()) return {};
    if (!j.is_object()) throw ArgMismatch{"expected an object, got " + jsonTypeName(j)};
    std::map<std::string, V, Compare> out;
    for (const auto& [key, value] : j.items()) {
      try {
        out.emplace(key, ArgCodec<V>::decode(value));
      } catch (const ArgMismatch& m) {
        throw ArgMismatch{"member \"" + key + "\": " + m.why};
      }
    }
    return out;
  }
};

template <>
struct ArgCodec<pii::Entity> {
  static pii::Entity decode(const Json& j);
};

// Results: anything nlohmann can convert (strings, numbers, booleans,
// vectors, maps, types with to_json), entities in their JSON form, and two
// results as a two-element array.
template <typename T>
struct ResultCodec {
  static Json encode(const T& v) { return Json(v); }
};

template <>
struct ResultCodec<pii::Entity> {
  static Json encode(const pii::Entity& e) { return pii::EntityToJson(e); }
};

template <>
struct ResultCodec<std::vector<pii::Entity>> {
  static Json encode(const std::vector<pii::Entity>& v) { return pii::EntitiesToJson(v); }
};

template <typename A, typename B>
struct ResultCodec<std::pair<A, B>> {
  static Json encode(const std::pair<A, B>& v) {
    return Json::array({ResultCodec<A>::encode(v.first), ResultCodec<B>::encode(v.second)});
  }
};

Error badArguments(std::string_view op, std::string_view why);

// Parameter i of an operation, decoded from its JSON argument.
template <typename P>
std::decay_t<P> decodeArgument(std::string_view op, const Json& args, std::size_t i) {
  try {
    return ArgCodec<std::decay_t<P>>::decode(args[i]);
  } catch (const ArgMismatch& m) {
    throw badArguments(op, "argument " + std::to_string(i + 1) + ": " + m.why);
  } catch (const Error& e) {
    throw badArguments(op, "argument " + std::to_string(i + 1) + ": " + e.message());
  }
}

template <typename R, typename... Params, std::size_t... I>
Json invokeBound([[maybe_unused]] std::string_view op, R (*fn)(App&, Params...), App& app, const Json& args,
                 std::index_sequence<I...>) {
  // Braced initialisation decodes the arguments left to right.
  std::tuple<std::decay_t<Params>...> decoded{decodeArgument<Params>(op, args, I)...};
  if constexpr (std::is_void_v<R>) {
    std::apply([&](auto&... a) { fn(app, a...); }, decoded);
    return nullptr;
  } else {
    return ResultCodec<std::decay_t<R>>::encode(
        std::apply([&](auto&... a) { return fn(app, a...); }, decoded));
  }
}

template <typename R, typename... Params>
Operation bindOperation(std::string_view name, R (*fn)(App&, Params...)) {
  return [fn, name = std::string(name)](App& app, const Json& args) -> Json {
    constexpr std::size_t n = sizeof...(Params);
    if (!args.is_array()) throw badArguments(name, "the arguments must be a JSON array");
    if (args.size() != n) {
      throw badArguments(name, "expected " + std::to_string(n) + (n == 1 ? " argument" : " arguments") +
                                   ", got " + std::to_string(args.size()));
    }
    return invokeBound(name, fn, app, args, std::index_sequence_for<Params...>{});
  };
}

}  // namespace ordavix::app
