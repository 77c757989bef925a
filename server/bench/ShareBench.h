#pragma once
// The sharing figures, measured inside the bench's own process on a real App with sealed requests
// as the client sends them: server.member_search_ms (p99 over 10,000 members), server.admin_members_ms
// (p50 of the administrators' searched page of those members),
// server.part_file_ms (median: a 40-table diagram of a 1,000-table project as a one-diagram
// file) and server.shares_ms (p99: listing a project's 200 shares).
#include <filesystem>

void printShareFigures(const std::filesystem::path& data);
