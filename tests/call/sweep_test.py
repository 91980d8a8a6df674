"""The start-up sweeps of leftover temporary files, by age and by place."""
import json
import os
import time
import unittest

from harness import CallTest


class SweepTest(CallTest):
    def file(self, folder, name, age_minutes=0):
        os.makedirs(folder, exist_ok=True)
        p = os.path.join(folder, name)
        with open(p, "w") as f:
            f.write("x")
        t = time.time() - age_minutes * 60
        os.utime(p, (t, t))
        return p

    def remember(self, *folders):
        d = os.path.join(self.home, ".ordavix")
        os.makedirs(d, exist_ok=True)
        with open(os.path.join(d, "output-dirs.json"), "w") as f:
            json.dump(list(folders), f)

    def start(self):
        run = self.call("GetVersion")
        self.assertEqual(run.result("GetVersion")["result"], "1.0.1")

    def user_temp(self):
        return os.path.join(self.tmp, "ordavix-%d" % os.getuid())

    def test_orphans_in_remembered_folders_go_after_an_hour(self):
        out1, out2 = self.path("out1"), self.path("out2")
        old = self.file(out1, ".ordavix-123.docx", 61)
        young = self.file(out1, ".ordavix-456.docx", 59)
        other = self.file(out1, "Brief-anonymized.docx", 600)
        old2 = self.file(out2, ".ordavix-pdf-1", 24 * 60)
        folder = os.path.join(out1, ".ordavix-folder")
        os.makedirs(folder)
        os.utime(folder, (0, 0))
        self.remember(out1, self.path("missing"), out2)
        self.start()
        self.assertFalse(os.path.exists(old))
        self.assertFalse(os.path.exists(old2))
        for kept in (young, other, folder):
            self.assertTrue(os.path.exists(kept), kept)

    def test_a_link_is_removed_as_a_link(self):
        out = self.path("out")
        target = self.file(self.path("elsewhere"), "precious.docx", 120)
        os.makedirs(out)
        link = os.path.join(out, ".ordavix-link")
        os.symlink(target, link)
        os.utime(link, (0, 0), follow_symlinks=False)
        self.remember(out)
        self.start()
        self.assertFalse(os.path.lexists(link))
        self.assertTrue(os.path.exists(target))

    def test_template_files_go_from_the_users_own_folder_only(self):
        own = self.user_temp()
        os.makedirs(own, mode=0o700)
        fresh = self.file(own, "quva-fresh.docx", 0)
        orphan = self.file(own, ".ordavix-x", 90)
        kept_dir = os.path.join(own, "quva-dir")
        os.makedirs(kept_dir)
        shared = self.file(self.tmp, "quva-another-program.docx", 600)
        self.start()
        self.assertFalse(os.path.exists(fresh))
        self.assertFalse(os.path.exists(orphan))
        self.assertTrue(os.path.isdir(kept_dir))
        self.assertTrue(os.path.exists(shared), "a file of the shared temporary folder was removed")

    def test_the_users_folder_is_made_private(self):
        self.start()
        st = os.lstat(self.user_temp())
        self.assertEqual(st.st_mode & 0o7777, 0o700)

    def test_a_folder_that_is_not_private_or_not_real_is_left_alone(self):
        own = self.user_temp()
        os.makedirs(own)
        os.chmod(own, 0o755)
        kept = self.file(own, "quva-1", 0)
        self.start()
        self.assertTrue(os.path.exists(kept))
        os.chmod(own, 0o700)
        os.rename(own, self.path("real"))
        os.symlink(self.path("real"), own)
        self.start()
        self.assertTrue(os.path.exists(os.path.join(self.path("real"), "quva-1")))

    def test_a_corrupt_folder_list_sweeps_nothing_and_fails_nothing(self):
        out = self.path("out")
        old = self.file(out, ".ordavix-1", 120)
        d = os.path.join(self.home, ".ordavix")
        os.makedirs(d, exist_ok=True)
        for corrupt in ['{"not": "a list"}', "[1, 2]", '["' + out + '", 3]', "not json"]:
            with self.subTest(corrupt=corrupt):
                with open(os.path.join(d, "output-dirs.json"), "w") as f:
                    f.write(corrupt)
                self.start()
                self.assertTrue(os.path.exists(old))


if __name__ == "__main__":
    unittest.main()
