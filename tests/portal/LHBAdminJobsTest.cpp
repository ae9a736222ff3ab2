// A hosted service's jobs on the hosting server: the addresses and fields of each call, the
// service named by its URL, paging values, encoded job ids and the credentials' destinations.
#include <gtest/gtest.h>

#include <functional>

#include "portal/HostingSiteFixture.h"

namespace ltv::test {
namespace {

// Calls the job methods of the admin object with a configuration whose URL lies on the hosting
// server, and checks what that server recorded. The URL gives the service, the portal's server
// list decides whether credentials may go there, and refused arguments must leave the log empty.
class JobsTest : public HostingSiteTest {};

TEST_F(JobsTest, EachCallGoesToTheServiceOfTheUrlOnTheHostingServer) {
  // The configuration's own name differs: the URL's segment before the last names the service.
  ComPtr<IServerObjectConfiguration> roads = Configuration("Other", "MapServer", ServiceUrl());
  ILHBServerObjectAdmin* admin = m_admin.Get();
  IServerObjectConfiguration* c = roads.Get();
  const Bstr job(u"j1");
  // Brings the methods to one signature so that a single loop can check them. Calls without an
  // answer object ignore the out pointer.
  struct Case {
    const char* name;
    std::function<HRESULT(IJsonObject**)> call;
    std::string method;
    std::string suffix;
    NameValues fields;
  };
  // RerunJob and RerunJobInErrorMode share one address and differ in the "mode" field alone. The
  // two cancel calls differ in the path: with a job id it is "/jobs/j1/cancel", without one the
  // service's own "/cancel".
  const Case cases[] = {
      {"GetJobs",
       [&](IJsonObject** out) { return admin->GetJobs(c, out); },
       "GET",
       "/jobs",
       {{"f", "json"}}},
      {"GetJob",
       [&](IJsonObject** out) { return admin->GetJob(c, job.Get(), out); },
       "GET",
       "/jobs/j1",
       {{"f", "json"}}},
      {"GetJobsPage",
       [&](IJsonObject** out) {
         return admin->GetJobsPage(c, job.Get(), Bstr(u"tasks").Get(), Bstr(u"20").Get(),
                                   Bstr(u"10").Get(), out);
       },
       "GET",
       "/jobs/j1/tasks",
       {{"f", "json"}, {"start", "20"}, {"num", "10"}}},
      {"CancelServiceOperation",
       [&](IJsonObject**) { return admin->CancelServiceOperation(c); },
       "POST",
       "/cancel",
       {{"f", "json"}}},
      {"CancelJob",
       [&](IJsonObject**) { return admin->CancelJob(c, job.Get()); },
       "POST",
       "/jobs/j1/cancel",
       {{"f", "json"}}},
      {"RerunJob",
       [&](IJsonObject**) { return admin->RerunJob(c, job.Get()); },
       "POST",
       "/jobs/j1/rerun",
       {{"f", "json"}}},
      {"RerunJobInErrorMode",
       [&](IJsonObject**) { return admin->RerunJobInErrorMode(c, job.Get()); },
       "POST",
       "/jobs/j1/rerun",
       {{"f", "json"}, {"mode", "ERROR"}}},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    // Cleared for each call, so a size of 1 means that this call sent exactly one request.
    m_hosting.Server().ClearLog();
    ComPtr<IJsonObject> answer;
    ASSERT_EQ(testCase.call(answer.Put()), S_OK);
    const std::vector<RecordedRequest> sent = HostingRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, testCase.method);
    // The service part is "Roads" from the URL and not "Other" from the configuration's name,
    // followed by a dot and the type.
    EXPECT_EQ(sent[0].path, "/hosting/lintra/admin/services/Roads.MapServer" + testCase.suffix);
    EXPECT_EQ(sent[0].fields, testCase.fields);
    EXPECT_EQ(sent[0].Header("Authorization"), std::string("Bearer ") + kUserToken);
  }
  // The loop checks only result codes and requests, so one more call shows that the answer is
  // handed out as an object.
  ComPtr<IJsonObject> jobs;
  ASSERT_EQ(m_admin->GetJobs(c, jobs.Put()), S_OK);
  ASSERT_TRUE(jobs);
}

TEST_F(JobsTest, PagingStartAndNumberAreDigitsOrMinusOne) {
  ComPtr<IServerObjectConfiguration> roads = Roads();
  const Bstr job(u"j1");
  const Bstr tasks(u"tasks");
  ComPtr<IJsonObject> page;
  // "-1": nothing to read, no request, not even the connection asked.
  EXPECT_EQ(m_admin->GetJobsPage(roads.Get(), job.Get(), tasks.Get(), Bstr(u"-1").Get(),
                                 Bstr(u"5").Get(), page.Put()),
            S_OK);
  EXPECT_FALSE(page);
  EXPECT_EQ(m_hostingConnection->asked, 0);
  // "1&num=9" would bring in a second field if it went into the query as it stands. A leading
  // blank and "-2" are refused too: "-1" is the one negative value with a meaning.
  for (const char16_t* start : {u"1&num=9", u"x", u" 1", u"-2"}) {
    EXPECT_EQ(m_admin->GetJobsPage(roads.Get(), job.Get(), tasks.Get(), Bstr(start).Get(),
                                   Bstr(u"5").Get(), page.Put()),
              E_INVALIDARG);
  }
  // The start is valid here, so the refusal comes from the number.
  EXPECT_EQ(m_admin->GetJobsPage(roads.Get(), job.Get(), tasks.Get(), Bstr(u"0").Get(),
                                 Bstr(u"5&x=1").Get(), page.Put()),
            E_INVALIDARG);
  EXPECT_EQ(TakeThreadError().description,
            u"The start and number of a jobs page are digits or \"-1\".");
  // Covers all the calls so far: neither "-1" nor a refused value has sent anything.
  EXPECT_TRUE(HostingRequests().empty());
  // An empty number is the server's own page size.
  ASSERT_EQ(m_admin->GetJobsPage(roads.Get(), job.Get(), tasks.Get(), Bstr(u"0").Get(),
                                 Bstr(u"").Get(), page.Put()),
            S_OK);
  ASSERT_EQ(HostingRequests().size(), 1u);
  EXPECT_EQ(HostingRequests()[0].fields, (NameValues{{"f", "json"}, {"start", "0"}, {"num", ""}}));
}

TEST_F(JobsTest, JobIdsAndResourcesAreEncodedOrRefused) {
  ComPtr<IServerObjectConfiguration> roads = Roads();
  ComPtr<IJsonObject> page;
  ASSERT_EQ(m_admin->GetJobsPage(roads.Get(), Bstr(u"j 1?x").Get(), Bstr(u"tasks#a").Get(),
                                 Bstr(u"0").Get(), Bstr(u"1").Get(), page.Put()),
            S_OK);
  ASSERT_EQ(HostingRequests().size(), 1u);
  // Encoded, the "?" and "#" reach the server as part of the path, not as a query or fragment.
  EXPECT_EQ(HostingRequests()[0].path,
            "/hosting/lintra/admin/services/Roads.MapServer/jobs/j 1?x/tasks#a");
  // The "?x" of the job id has not become a field, which confirms that it stayed in the path.
  EXPECT_EQ(HostingRequests()[0].fields, (NameValues{{"f", "json"}, {"start", "0"}, {"num", "1"}}));
  m_hosting.Server().ClearLog();
  // Encoding would not help with "..": as path segments these ids would lead out of the service's
  // jobs, so they are refused before anything is sent.
  EXPECT_EQ(m_admin->CancelJob(roads.Get(), Bstr(u"../../delete").Get()), E_INVALIDARG);
  EXPECT_EQ(m_admin->RerunJob(roads.Get(), Bstr(u"..").Get()), E_INVALIDARG);
  EXPECT_TRUE(HostingRequests().empty());
}

TEST_F(JobsTest, ArgumentAndConnectionFailures) {
  ComPtr<IJsonObject> answer;
  // No "/" in the URL: E_FAIL without asking the connection.
  ComPtr<IServerObjectConfiguration> flat = Configuration("Roads", "MapServer", "Roads");
  EXPECT_EQ(m_admin->GetJobs(flat.Get(), answer.Put()), E_FAIL);
  EXPECT_EQ(m_hostingConnection->asked, 0);
  // The code for a null configuration depends on the method: E_POINTER from GetJobs, E_FAIL from
  // CancelServiceOperation.
  EXPECT_EQ(m_admin->GetJobs(nullptr, answer.Put()), E_POINTER);
  EXPECT_EQ(m_admin->CancelServiceOperation(nullptr), E_FAIL);
  EXPECT_EQ(m_admin->GetJobs(Roads().Get(), nullptr), E_POINTER);
  // An empty configuration name fails even though the URL still names the service.
  EXPECT_EQ(m_admin->GetJobs(Configuration("", "MapServer", ServiceUrl()).Get(), answer.Put()),
            E_FAIL);
  // The connection's failure comes back unchanged, and the out pointer holds NULL.
  m_hostingConnection->failure = E_UNEXPECTED;
  EXPECT_EQ(m_admin->GetJob(Roads().Get(), Bstr(u"j1").Get(), answer.Put()), E_UNEXPECTED);
  EXPECT_FALSE(answer);
  EXPECT_TRUE(HostingRequests().empty());
}

TEST_F(JobsTest, AnAdminUrlOnAServerThePortalDoesNotListGetsNoCredentials) {
  // The configuration's URL stays the same; the portal's server list is what changes. With no
  // server in it, the token must not go to that address, for a reading call as well as for a
  // changing one.
  Content().SetServersAnswer(R"({"servers":[]})");
  ComPtr<IJsonObject> answer;
  EXPECT_EQ(m_admin->GetJobs(Roads().Get(), answer.Put()), E_ACCESSDENIED);
  EXPECT_FALSE(TakeThreadError().description.empty());
  EXPECT_EQ(m_admin->RerunJob(Roads().Get(), Bstr(u"j1").Get()), E_ACCESSDENIED);
  EXPECT_TRUE(HostingRequests().empty());
}

}  // namespace
}  // namespace ltv::test
