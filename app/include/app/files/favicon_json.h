/*
 * Maps JSON objects to the favicon input structs through tables of member pointers and keys, with
 * every key marked required.
 */
#pragma once
// How the favicon records read from command arguments.
#include "app/files/favicon.h"
#include "zarvik-core/json/json.h"

template <>
struct json::Codec<favicon::IconPng> : json::Record<favicon::IconPng> {
  static constexpr std::string_view name = "IconPng";
  // Being required, a missing size is an error instead of the struct's default 0, which matches
  // none of build_ico's 16, 32 and 48.
  static constexpr json::Field fields[] = {json::field<&favicon::IconPng::size>("size", json::required),
                                           json::field<&favicon::IconPng::bytes>("bytes", json::required)};
};

template <>
struct json::Codec<favicon::FaviconMeta> : json::Record<favicon::FaviconMeta> {
  static constexpr std::string_view name = "FaviconMeta";
  static constexpr json::Field fields[] = {json::field<&favicon::FaviconMeta::name>("name", json::required),
                                           json::field<&favicon::FaviconMeta::background>("background", json::required)};
};
